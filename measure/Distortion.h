#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "measure/FrequencyTransform.h"
#include "measure/MeasurementBand.h"

namespace measure {

inline constexpr int32_t HighestHarmonic = 10;
// The fundamental must stand this many times (20 dB) above the strongest bin of the
// measurement band that is neither it nor one of its harmonics.
inline constexpr double ClearToneRatio = 100.0;

// Why a channel's frequency or distortion figures are empty, or some of them.
enum class FigureGap : int32_t {
  None = 0,         // every figure there (a harmonic at or above Nyquist is still empty)
  NoSignal,         // silence or a DC alone: no frequency, no distortion
  NoClearTone,      // no tone stands 20 dB above the rest of the band: no frequency either
  FramesComing,     // the longer transform has not yet its frames: nothing yet
  BelowBinLimit,    // the frequency is there, but the harmonics cannot be told apart from the
                    // fundamental and the DC in so few bins: a longer transform helps
  NoHarmonic,       // no harmonic lies below the Nyquist frequency: THD, THD+N, SINAD empty
};

// The reason in a few words, for a hint beside an empty figure.
std::string_view FigureGapText(FigureGap gap);

// The fundamental and what lies beside it; ratios are of RMS levels.
struct Distortion {
  double FundamentalHz = 0.0;     // the tone every figure here refers to
  double FundamentalPower = 0.0;  // the square of its RMS level in the readout's unit
  // Harmonics 2 .. 10 below the Nyquist frequency re the fundamental; empty when there is none.
  std::optional<double> Thd;
  // Everything in the measurement band but the fundamental, weighted when chosen, re the
  // unweighted fundamental; empty with Thd.
  std::optional<double> Thdn;
  // The fundamental with everything else in the band over everything else, in dB; empty with
  // Thd.
  std::optional<double> SinadDb;
  // Harmonic[h - 2], h = 2 .. 10: its RMS level re the fundamental's; empty from the Nyquist
  // frequency up.
  std::array<std::optional<double>, HighestHarmonic - 1> Harmonic{};
};

inline double RatioDb(double ratio) { return 20.0 * std::log10(ratio); }

// Per bin of a transform the band's power gain: the weighting's inside the band (1 unweighted),
// 0 outside it.
std::vector<double> BandGains(Bandwidth bandwidth, Weighting weighting, uint32_t sampleRate,
                              int32_t points);

// What the figures are read from: the power spectrum of a channel through the 7-term
// Blackman-Harris window without the DC (averaged, when so chosen), its transform's length and
// rate, and the band's gains for that length and rate.
struct DistortionInput {
  const PowerSpectrum& Power;
  int32_t Points;
  uint32_t SampleRate;
  const std::vector<double>& BandGain;
};

// The strongest bin above the DC; empty where none rises above floorPower: silence, or a DC
// alone, whose removal leaves its rounding.
std::optional<int32_t> StrongestBin(const PowerSpectrum& power, double floorPower);

// Whether the tone at hertz stands ClearToneRatio above every bin of the band that is neither
// its own nor one of its harmonics'.
bool StandsClear(const DistortionInput& input, double hertz);

// The figures of the fundamental at fundamentalHz. Empty, with gap BelowBinLimit, where it lies
// too few bins up to be told from the DC and its harmonics from each other. gap is NoHarmonic
// where no harmonic lies below the Nyquist frequency (Thd, Thdn and SinadDb empty), else None.
std::optional<Distortion> MeasureDistortion(const DistortionInput& input, double fundamentalHz,
                                            FigureGap& gap);

}  // namespace measure
