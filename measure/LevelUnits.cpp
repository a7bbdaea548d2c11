/*
 * Converts RMS levels to decibels through one shared ratio, each unit differing just in its
 * reference, and turns a bin's power into a density.
 */
#include "measure/LevelUnits.h"

#include <cmath>

namespace measure {

namespace {

constexpr double DbuVolts = 0.77459666924148;  // sqrt(0.6)
constexpr double FullScaleSineRms = 32768.0 / 1.4142135623730951;

std::optional<double> Ratio(double level, double reference) {
  const double ratio = level / reference;
  // Catches a zero or negative level, a zero reference and NaN before the logarithm.
  if (!(ratio > 0.0) || !std::isfinite(ratio)) return std::nullopt;
  return 20.0 * std::log10(ratio);
}

}  // namespace

std::optional<double> DbV(double volts) { return Ratio(volts, 1.0); }
std::optional<double> DbU(double volts) { return Ratio(volts, DbuVolts); }
std::optional<double> DbFs(double counts) { return Ratio(counts, FullScaleSineRms); }
std::optional<double> DbR(double level, double reference) { return Ratio(level, reference); }

const char* LevelUnitName(LevelUnit unit) {
  switch (unit) {
    case LevelUnit::DbV:
      return "dBV";
    case LevelUnit::DbU:
      return "dBu";
    case LevelUnit::DbFs:
      return "dBFS";
    case LevelUnit::DbR:
      break;
  }
  return "dBr";
}

double PowerPerHertz(double binPower, SpectrumWindow window, uint32_t sampleRate, int32_t points) {
  // The divisor is a width in hertz: 1.5 bins at 48000 Hz and 4096 points make about 17.6 Hz.
  return binPower / (NoiseBandwidthBins(window) * sampleRate / points);
}

}  // namespace measure
