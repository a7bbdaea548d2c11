#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "measure/FrequencyTransform.h"

namespace measure {

// The frequency of the samples' rising crossings of their own mean, fitted over all of them:
// each crossing is placed between its two samples on the sine of approximateHz through them
// (exact for a sine at any frequency up to the Nyquist's, where a straight line between the
// samples is off by a tenth of a sample), numbered by the whole periods of approximateHz since
// the first (so that a crossing lost under the beat near the Nyquist frequency loses no period),
// and the period is the least-squares slope of their times over their numbers. After a crossing
// the signal must fall below the mean by a twentieth of its peak-to-peak before the next one
// counts, so that noise riding on an edge is not counted as periods. approximateHz must be
// within half a bin of the transform over the samples; mean and peakToPeak are the samples'.
// byCount: each crossing is numbered the next period instead, for a tone so few bins up that
// the transform cannot place it within half a bin (and so low that no crossing is lost). Empty
// below two crossings a period or more apart.
std::optional<double> CrossingFitFrequency(std::span<const double> samples, uint32_t sampleRate,
                                           double approximateHz, double mean, double peakToPeak,
                                           bool byCount = false);

// The frequency of the tone whose strongest bin is strongestBin of a power spectrum through the
// 7-term Blackman-Harris window: a parabola through the logarithms of its power and its
// neighbours' places it between them (the window's main lobe is near a Gaussian, whose
// logarithm the parabola is) within a thousandth of a bin.
double RefinedSpectralFrequency(const PowerSpectrum& power, int32_t strongestBin,
                                uint32_t sampleRate, int32_t points);

}  // namespace measure
