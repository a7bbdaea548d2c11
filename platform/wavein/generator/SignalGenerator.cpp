/*
 * Makes two-channel 16-bit test signals, in two ways that give the same samples. The constructor
 * works out one full repeat of each channel whose frequency is a whole number, and Fill copies
 * from that table in runs. Other channels, and frames past the limit of exact arithmetic, are
 * computed one by one from the frame counter. Both channels read the same frame_, so Fill advances
 * it only after both are written.
 */
#include "platform/wavein/generator/SignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace wavein {
namespace {

// NaN is sorted out first because clamp would let it through to lround, whose result for it is
// unspecified. Clamping before rounding keeps the cast in range: 40000.0 becomes 32767.
int16_t RoundToSample(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

// Shapes run from -1 to 1 before scaling. The triangle gives 1 at phase 0.25, 0 at 0.5 and -1 at
// 0.75; the sawtooth climbs towards 1 and jumps to -1 at 0.5. Dc ignores both phase and Amplitude.
double SignalValue(const ChannelSignal& signal, double phase) {
  double shape = 0;
  switch (signal.Wave) {
    case Waveform::Sine:
      shape = std::sin(2 * std::numbers::pi * phase);
      break;
    case Waveform::Square:
      shape = phase < 0.5 ? 1 : -1;
      break;
    case Waveform::Triangle:
      shape = phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
      break;
    case Waveform::Sawtooth:
      shape = phase < 0.5 ? 2 * phase : 2 * phase - 2;
      break;
    case Waveform::Dc:
      return signal.Offset;
  }
  return signal.Amplitude * shape + signal.Offset;
}

// MakeChannel reads sampleRate_, which is declared before a_ and b_ and so is set before they are
// built.
SignalGenerator::SignalGenerator(const GeneratorConfig& config, uint32_t sampleRate)
    : sampleRate_(sampleRate), a_(MakeChannel(config.A)), b_(MakeChannel(config.B)) {}

SignalGenerator::Channel SignalGenerator::MakeChannel(const ChannelSignal& signal) const {
  constexpr double ExactLimit = 9007199254740992.0;  // 2^53
  Channel channel{signal, {}, 0, 0};
  const double magnitude = std::abs(signal.Frequency);
  // Written as a negated less-than so that a NaN frequency also fails. The channel returned here
  // has ExactFrames 0, which sends each of its frames through Sample.
  if (sampleRate_ < 1 || !(magnitude < ExactLimit) || std::trunc(magnitude) != magnitude) {
    return channel;
  }
  // Frame n's phase is (n * step mod rate) / rate: the numerators repeat after rate / gcd
  // frames.
  const auto rate = static_cast<uint64_t>(sampleRate_);
  const uint64_t step = static_cast<uint64_t>(magnitude) % rate;
  channel.ExactFrames =
      magnitude == 0 ? UINT64_MAX : static_cast<uint64_t>(std::floor(ExactLimit / magnitude));
  // A negative frequency's product is negative, and so is what fmod leaves of it (-0 included).
  const bool negative = std::signbit(signal.Frequency);
  // At 48000 frames a second, 1000 Hz has gcd 1000 and a table of 48 samples. Frequency 0 has
  // gcd(0, rate) = rate, so its table holds one sample.
  channel.Period.resize(rate / std::gcd(step, rate));
  uint64_t numerator = 0;
  for (int16_t& sample : channel.Period) {
    const double remainder =
        negative ? -static_cast<double>(numerator) : static_cast<double>(numerator);
    double phase = remainder / sampleRate_;
    if (phase < 0) phase += 1;
    sample = RoundToSample(SignalValue(signal, phase));
    numerator += step;
    // Both numerator and step are below rate, so one subtraction is enough to wrap.
    if (numerator >= rate) numerator -= rate;
  }
  return channel;
}

void SignalGenerator::Fill(int16_t* interleavedFrames, size_t frameCount) {
  FillChannel(a_, interleavedFrames, frameCount);
  FillChannel(b_, interleavedFrames + 1, frameCount);
  frame_ += frameCount;
}

void SignalGenerator::FillChannel(Channel& channel, int16_t* samples, size_t frameCount) const {
  const uint64_t exactLeft = frame_ < channel.ExactFrames ? channel.ExactFrames - frame_ : 0;
  const size_t copied = static_cast<size_t>(std::min<uint64_t>(frameCount, exactLeft));
  const size_t period = channel.Period.size();
  size_t i = 0;
  // A channel with an empty Period has ExactFrames 0, so copied is 0 and the loop is not entered;
  // otherwise run would stay 0 and it would not end.
  while (i < copied) {
    const size_t run = std::min(copied - i, period - channel.Position);
    const int16_t* from = channel.Period.data() + channel.Position;
    for (size_t k = 0; k < run; ++k) samples[2 * (i + k)] = from[k];
    i += run;
    channel.Position += run;
    if (channel.Position == period) channel.Position = 0;
  }
  for (; i < frameCount; ++i) samples[2 * i] = Sample(channel.Signal, frame_ + i);
}

int16_t SignalGenerator::Sample(const ChannelSignal& signal, uint64_t frame) const {
  // frame * frequency is exact for whole frequencies, so period boundaries fall exactly on the
  // frames where they belong (a square wave never shows a one-frame glitch there).
  double phase =
      std::fmod(static_cast<double>(frame) * signal.Frequency, sampleRate_) / sampleRate_;
  if (phase < 0) phase += 1;  // negative frequencies
  return RoundToSample(SignalValue(signal, phase));
}

}  // namespace wavein
