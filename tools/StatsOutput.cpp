#include "tools/StatsOutput.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// Seven significant digits: finer than any reading needs, and the same text wherever it runs.
// Empty for a value that does not exist, and for one that is not a finite number.
void Field(std::string& line, std::optional<double> value) {
  line += '\t';
  if (!value || !std::isfinite(*value)) return;
  std::array<char, 32> text{};
  const auto [end, error] = std::to_chars(text.begin(), text.end(), *value,
                                          std::chars_format::general, 7);
  if (error == std::errc()) line.append(text.data(), end);
}

std::optional<double> Percent(std::optional<double> ratio) {
  return ratio ? std::optional(100.0 * *ratio) : std::nullopt;
}

std::optional<double> Decibels(std::optional<double> ratio) {
  return ratio && *ratio > 0.0 ? std::optional(RatioDb(*ratio)) : std::nullopt;
}

void WriteChannel(std::string& line, uint64_t buffer, char name, const AnalyserChannel& channel) {
  const SignalLevels& l = channel.Levels;
  std::array<char, 24> digits{};
  line.append(digits.data(), std::to_chars(digits.begin(), digits.end(), buffer).ptr);
  line += '\t';
  line += name;
  for (double value : {l.Dc, l.MeanRectified, l.Rms, l.AcRms, l.Min, l.Max, l.PeakToPeak}) {
    Field(line, value);
  }
  Field(line, l.Crest);
  Field(line, channel.FrequencyHz);
  const Distortion none;
  const Distortion& d = channel.Harmonics ? *channel.Harmonics : none;
  Field(line, Percent(d.Thd));
  Field(line, Percent(d.Thdn));
  Field(line, channel.Harmonics ? std::optional(d.FundamentalHz) : std::nullopt);
  Field(line, d.SinadDb);
  for (const std::optional<double>& harmonic : d.Harmonic) Field(line, Decibels(harmonic));
  line += '\n';
}

}  // namespace

void WriteStats(std::ostream& out, std::string& line, uint64_t buffer,
                const AnalyserResult& result) {
  line.clear();
  if (result.A.On) WriteChannel(line, buffer, 'A', result.A);
  if (result.B.On) WriteChannel(line, buffer, 'B', result.B);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}
