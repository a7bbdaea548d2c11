#pragma once

#include <cstdint>
#include <string_view>

namespace measure {

// The band that THD+N and the noise are measured over, and its weighting. The band is clipped
// to the Nyquist frequency of the rate.
enum class Bandwidth : int32_t { Audio20k = 0, Audio22k = 1, Full = 2 };  // 20 Hz-20 kHz, 22 Hz-22 kHz, all
enum class Weighting : int32_t { None = 0, A = 1 };

struct Band {
  double LowHz = 0.0;
  double HighHz = 0.0;
};

Band BandOf(Bandwidth bandwidth, uint32_t sampleRate);

// The A-weighting's power gain at a frequency, 1 at 1 kHz (IEC 61672's curve).
double AWeightingPowerGain(double hertz);

// The names the command line and the settings use: "20-20000", "22-22000", "full"; "none", "A".
std::string_view BandwidthName(Bandwidth bandwidth);
std::string_view WeightingName(Weighting weighting);

}  // namespace measure
