/*
 * Gives the frequency limits of a measurement, the A-weighting's gain within them and the names of
 * both settings. The gain is a power gain, to be multiplied with a bin's power and not with its
 * level.
 */
#include "measure/MeasurementBand.h"

#include <algorithm>

namespace measure {

Band BandOf(Bandwidth bandwidth, uint32_t sampleRate) {
  const double nyquist = sampleRate / 2.0;
  switch (bandwidth) {
    case Bandwidth::Audio20k:
      // At a rate of 8000 Hz the upper limit becomes 4000 Hz.
      return {std::min(20.0, nyquist), std::min(20000.0, nyquist)};
    case Bandwidth::Audio22k:
      return {std::min(22.0, nyquist), std::min(22000.0, nyquist)};
    case Bandwidth::Full:
      break;
  }
  return {0.0, nyquist};
}

namespace {

// The curve's poles, squared, in Hz^2.
constexpr double F1 = 20.598997 * 20.598997;
constexpr double F2 = 107.65265 * 107.65265;
constexpr double F3 = 737.86223 * 737.86223;
constexpr double F4 = 12194.217 * 12194.217;

double AResponseSquared(double hertz) {
  const double f2 = hertz * hertz;
  const double numerator = F4 * f2 * f2;
  const double root = (f2 + F1) * (f2 + F4);
  // The squared form of the curve needs no square roots; at 0 Hz it is 0, so DC gets no weight.
  return numerator * numerator / (root * root * (f2 + F2) * (f2 + F3));
}

}  // namespace

double AWeightingPowerGain(double hertz) {
  // Dividing by the curve's own value at 1000 Hz makes the gain exactly 1 there.
  return AResponseSquared(hertz) / AResponseSquared(1000.0);
}

std::string_view BandwidthName(Bandwidth bandwidth) {
  switch (bandwidth) {
    case Bandwidth::Audio20k:
      return "20-20000";
    case Bandwidth::Audio22k:
      return "22-22000";
    case Bandwidth::Full:
      break;
  }
  return "full";
}

std::string_view WeightingName(Weighting weighting) {
  return weighting == Weighting::A ? "A" : "none";
}

}  // namespace measure
