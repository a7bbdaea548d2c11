#include "tools/StatsOutput.h"

#include <optional>

#include "tools/NumberField.h"

namespace {

void WriteChannel(std::ostream& out, uint64_t buffer, char name, const AnalyserChannel& channel) {
  const SignalLevels& l = channel.Levels;
  out << buffer << '\t' << name;
  for (double value : {l.Dc, l.MeanRectified, l.Rms, l.AcRms, l.Min, l.Max, l.PeakToPeak}) {
    WriteNumberField(out, value);
  }
  WriteNumberField(out, l.Crest);
  WriteNumberField(out, channel.FrequencyHz);
  const std::optional<Distortion>& d = channel.Harmonics;
  WriteNumberField(out, d ? std::optional(100.0 * d->Thd) : std::nullopt);
  WriteNumberField(out, d ? std::optional(100.0 * d->Thdn) : std::nullopt);
  out << '\n';
}

}  // namespace

void WriteStats(std::ostream& out, uint64_t buffer, const AnalyserResult& result) {
  if (result.A.On) WriteChannel(out, buffer, 'A', result.A);
  if (result.B.On) WriteChannel(out, buffer, 'B', result.B);
}
