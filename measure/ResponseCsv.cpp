#include "measure/ResponseCsv.h"

#include "measure/CsvNumber.h"

std::string ResponseCsv(std::span<const ResponsePoint> points, char decimalSeparator) {
  std::string out = "Frequency (Hz);Gain (dB);Phase (deg);THD (%);THD+N (%)\r\n";
  const auto field = [&](std::optional<double> value, double scale, int decimals) {
    out += ';';
    if (value) AppendFixed(out, scale * *value, decimals, decimalSeparator);
  };
  for (const ResponsePoint& point : points) {
    AppendFixed(out, point.FrequencyHz, 2, decimalSeparator);
    field(point.GainDb, 1.0, 3);
    field(point.PhaseDeg, 1.0, 2);
    field(point.ThdB, 100.0, 4);
    field(point.ThdnB, 100.0, 4);
    out += "\r\n";
  }
  return out;
}
