#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "measure/FrequencyTransform.h"

// The fundamental of a spectrum and what lies beside it. The ratios are of RMS levels.
struct Distortion {
  double FundamentalHz = 0.0;
  double FundamentalPower = 0.0;  // the square of its RMS level in the readout's unit
  double Thd = 0.0;               // harmonics 2 .. 10 below the Nyquist frequency
  double Thdn = 0.0;              // everything but the fundamental and the DC
};

// The fundamental is the strongest bin of the Hann spectrum above the DC, its frequency refined
// by a parabola through the decibels of it and its neighbours. Its power and the harmonics'
// are summed over the flat top's main lobe around each. Empty when the spectrum has no
// fundamental that stands clear of the DC or no power at all, and when the frequency that the
// crossings count (countedHertz) lies too near the DC to be told from it: 50 Hz at 44100 Hz,
// say, where the strongest bin clear of the DC would be a harmonic.
std::optional<Distortion> FindDistortion(const PowerSpectrum& hann, const PowerSpectrum& flatTop,
                                         uint32_t sampleRate, double countedHertz);

inline double RatioDb(double ratio) { return 20.0 * std::log10(ratio); }

// SINAD in dB: the whole signal over what is not the fundamental; empty for a pure fundamental.
std::optional<double> SinadDb(const Distortion& distortion);
