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
    : config_(config), sampleRate_(sampleRate) {}

void SignalGenerator::Fill(int16_t* interleavedFrames, size_t frameCount) {
  for (size_t i = 0; i < frameCount; ++i, ++frame_) {
    interleavedFrames[2 * i] = Sample(config_.A);
    interleavedFrames[2 * i + 1] = Sample(config_.B);
  }
}

int16_t SignalGenerator::Sample(const ChannelSignal& signal) const {
  // frame * frequency is exact for whole frequencies, so period boundaries fall exactly on the
  // frames where they belong (a square wave never shows a one-frame glitch there).
  double phase =
      std::fmod(static_cast<double>(frame_) * signal.Frequency, sampleRate_) / sampleRate_;
  if (phase < 0) phase += 1;  // negative frequencies
  return RoundToSample(SignalValue(signal, phase));
}

}  // namespace wavein
