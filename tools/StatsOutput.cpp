/*
 * Writes a buffer's statistics, one line for each channel that is on, with the fields in the order
 * of StatsHeader's columns; a change to one needs the same change to the other.
 */
#include "tools/StatsOutput.h"

#include <charconv>
#include <optional>

namespace {

// Seven significant digits: finer than any reading needs, and the same text wherever it runs.
void Field(std::ostream& out, std::optional<double> value) {
  // The tab goes out before the test, so a missing value still keeps its column.
  out << '\t';
  if (!value) return;
  char text[32];
  // 1234.56789 becomes 1234.568; to_chars takes no notice of the locale.
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, *value, std::chars_format::general, 7);
  if (error == std::errc()) out.write(text, end - text);
}

void WriteChannel(std::ostream& out, uint64_t buffer, char name, const AnalyserChannel& channel) {
  const SignalLevels& l = channel.Levels;
  out << buffer << '\t' << name;
  for (double value : {l.Dc, l.MeanRectified, l.Rms, l.AcRms, l.Min, l.Max, l.PeakToPeak}) {
    Field(out, value);
  }
  Field(out, l.Crest);
  Field(out, channel.FrequencyHz);
  const std::optional<Distortion>& d = channel.Harmonics;
  // Ratios become percentages, 0.0123 giving 1.23; without harmonics both fields stay empty.
  Field(out, d ? std::optional(100.0 * d->Thd) : std::nullopt);
  Field(out, d ? std::optional(100.0 * d->Thdn) : std::nullopt);
  out << '\n';
}

}  // namespace

void WriteStats(std::ostream& out, uint64_t buffer, const AnalyserResult& result) {
  if (result.A.On) WriteChannel(out, buffer, 'A', result.A);
  if (result.B.On) WriteChannel(out, buffer, 'B', result.B);
}
