/*
 * Formats analyser results as tab-separated text. WriteStats rebuilds the caller's string for one
 * buffer through AppendStatsLine, then writes it in one call; AppendStatsLine also serves callers
 * that collect lines themselves. The order in which it appends fields has to match StatsHeader.
 */
#include "tools/StatsOutput.h"

#include <array>
#include <charconv>
#include <optional>

#include "tools/NumberField.h"

namespace tools {

namespace {

std::optional<double> Percent(std::optional<double> ratio) {
  return ratio ? std::optional(100.0 * *ratio) : std::nullopt;
}

// Zero has no logarithm, so it leaves the field empty just as an absent ratio does.
std::optional<double> Decibels(std::optional<double> ratio) {
  return ratio && *ratio > 0.0 ? std::optional(measure::RatioDb(*ratio)) : std::nullopt;
}

}  // namespace

void AppendStatsLine(std::string& line, uint64_t buffer, char name,
                     const measure::AnalyserChannel& channel) {
  const measure::SignalLevels& l = channel.Levels;
  // A 64-bit number has at most 20 digits, so to_chars cannot run out of room.
  std::array<char, 24> digits{};
  line.append(digits.data(), std::to_chars(digits.begin(), digits.end(), buffer).ptr);
  line += '\t';
  line += name;
  for (double value : {l.Dc, l.MeanRectified, l.Rms, l.AcRms, l.Min, l.Max, l.PeakToPeak}) {
    AppendNumberField(line, value);
  }
  AppendNumberField(line, l.Crest);
  AppendNumberField(line, channel.FrequencyHz);
  // Stands in where no harmonics were measured, so that the line keeps its columns.
  const measure::Distortion none;
  const measure::Distortion& d = channel.Harmonics ? *channel.Harmonics : none;
  AppendNumberField(line, Percent(d.Thd));
  AppendNumberField(line, Percent(d.Thdn));
  AppendNumberField(line, channel.Harmonics ? std::optional(d.FundamentalHz) : std::nullopt);
  AppendNumberField(line, d.SinadDb);
  for (const std::optional<double>& harmonic : d.Harmonic) AppendNumberField(line, Decibels(harmonic));
  line += '\n';
}

void WriteStats(std::ostream& out, std::string& line, uint64_t buffer,
                const measure::AnalyserResult& result) {
  line.clear();
  if (result.A.On) AppendStatsLine(line, buffer, 'A', result.A);
  if (result.B.On) AppendStatsLine(line, buffer, 'B', result.B);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace tools
