#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

// The generator's signals as plain data, for the settings file that gives them: a header alone,
// so that reading the file needs nothing of the generator itself.
namespace wavein {

enum class Waveform { Sine, Square, Triangle, Sawtooth, Dc };

// One channel of the generator. Frequency in hertz; amplitude (the peak) and offset in sample
// counts. A Dc signal is its offset alone.
struct ChannelSignal {
  Waveform Wave;
  double Frequency;
  double Amplitude;
  double Offset;
};

struct GeneratorConfig {
  ChannelSignal A{Waveform::Sine, 1000, 8000, 0};
  ChannelSignal B{Waveform::Square, 50, 4000, 0};
};

// "sine", "square", "triangle", "sawtooth" or "dc" in any case; nothing for any other text.
inline std::optional<Waveform> ParseWaveform(std::string_view text) {
  static constexpr std::pair<std::string_view, Waveform> Names[] = {
      {"sine", Waveform::Sine},
      {"square", Waveform::Square},
      {"triangle", Waveform::Triangle},
      {"sawtooth", Waveform::Sawtooth},
      {"dc", Waveform::Dc},
  };
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (const auto& [name, wave] : Names) {
    if (std::equal(text.begin(), text.end(), name.begin(), name.end(),
                   [&](char c, char w) { return lower(c) == w; })) {
      return wave;
    }
  }
  return std::nullopt;
}

}  // namespace wavein
