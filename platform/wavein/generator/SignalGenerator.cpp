#include "platform/wavein/generator/SignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wavein {
namespace {

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerWord) {
  return std::equal(text.begin(), text.end(), lowerWord.begin(), lowerWord.end(),
                    [](char c, char w) { return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == w; });
}

int16_t RoundToSample(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

std::optional<Waveform> ParseWaveform(std::string_view text) {
  static constexpr std::pair<std::string_view, Waveform> Names[] = {
      {"sine", Waveform::Sine},
      {"square", Waveform::Square},
      {"triangle", Waveform::Triangle},
      {"sawtooth", Waveform::Sawtooth},
      {"dc", Waveform::Dc},
  };
  for (const auto& [name, wave] : Names) {
    if (EqualsIgnoringCase(text, name)) return wave;
  }
  return std::nullopt;
}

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

SignalGenerator::SignalGenerator(const GeneratorConfig& config, uint32_t sampleRate)
    : sampleRate_(sampleRate), a_(MakeChannel(config.A)), b_(MakeChannel(config.B)) {}

SignalGenerator::Channel SignalGenerator::MakeChannel(const ChannelSignal& signal) const {
  constexpr double ExactLimit = 9007199254740992.0;  // 2^53
  Channel channel{signal, {}, 0, 0, 0};
  const double magnitude = std::abs(signal.Frequency);
  if (sampleRate_ < 1 || !(magnitude < ExactLimit) || std::trunc(magnitude) != magnitude) {
    return channel;
  }
  const auto rate = static_cast<uint32_t>(sampleRate_);
  channel.Step = static_cast<uint32_t>(static_cast<uint64_t>(magnitude) % rate);
  channel.ExactFrames =
      magnitude == 0 ? UINT64_MAX : static_cast<uint64_t>(std::floor(ExactLimit / magnitude));
  // A negative frequency's product is negative, and so is what fmod leaves of it (-0 included).
  const bool negative = std::signbit(signal.Frequency);
  channel.Samples.resize(rate);
  for (uint32_t numerator = 0; numerator < rate; ++numerator) {
    const double remainder = negative ? -static_cast<double>(numerator) : numerator;
    double phase = remainder / sampleRate_;
    if (phase < 0) phase += 1;
    channel.Samples[numerator] = RoundToSample(SignalValue(signal, phase));
  }
  return channel;
}

void SignalGenerator::Fill(int16_t* interleavedFrames, size_t frameCount) {
  FillChannel(a_, interleavedFrames, frameCount);
  FillChannel(b_, interleavedFrames + 1, frameCount);
  frame_ += frameCount;
}

void SignalGenerator::FillChannel(Channel& channel, int16_t* samples, size_t frameCount) const {
  const uint32_t rate = static_cast<uint32_t>(channel.Samples.size());
  for (size_t i = 0; i < frameCount; ++i) {
    const uint64_t frame = frame_ + i;
    if (frame < channel.ExactFrames) {
      samples[2 * i] = channel.Samples[channel.Numerator];
      channel.Numerator += channel.Step;
      if (channel.Numerator >= rate) channel.Numerator -= rate;
    } else {
      samples[2 * i] = Sample(channel.Signal, frame);
    }
  }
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
