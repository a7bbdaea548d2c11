#include "measure/ResponseCsv.h"

#include <algorithm>

#include "measure/CsvNumber.h"

namespace measure {

namespace {

constexpr const char* ResponseColumns = "Frequency (Hz);Gain (dB);Phase (deg);THD (%);THD+N (%)\r\n";

void AppendPoint(std::string& out, const ResponsePoint& point, char decimalSeparator) {
  const auto field = [&](std::optional<double> value, double scale, int decimals) {
    out += ';';
    if (value) AppendFixed(out, scale * *value, decimals, decimalSeparator);
  };
  AppendFixed(out, point.FrequencyHz, 2, decimalSeparator);
  field(point.GainDb, 1.0, 3);
  field(point.PhaseDeg, 1.0, 2);
  field(point.ThdB, 100.0, 4);
  field(point.ThdnB, 100.0, 4);
  out += "\r\n";
}

}  // namespace

std::string ResponseCsv(std::span<const ResponsePoint> points, char decimalSeparator) {
  std::string out = ResponseColumns;
  for (const ResponsePoint& point : points) AppendPoint(out, point, decimalSeparator);
  return out;
}

std::string LevelSweepCsv(std::span<const double> levelsDbfs,
                          std::span<const ResponsePoint> points, char decimalSeparator) {
  std::string out = std::string("Level (dBFS);") + ResponseColumns;
  for (std::size_t step = 0; step < std::min(levelsDbfs.size(), points.size()); ++step) {
    AppendFixed(out, levelsDbfs[step], 2, decimalSeparator);
    out += ';';
    AppendPoint(out, points[step], decimalSeparator);
  }
  return out;
}

}  // namespace measure
