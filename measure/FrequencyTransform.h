#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace measure {

// A transform of Points frames gives the bins 0 .. Points / 2, each sampleRate / Points wide.
// Points is a power of two from one buffer's 4096 to 65536.
inline constexpr int32_t ShortestTransform = 4096;
inline constexpr int32_t LongestTransform = 65536;
inline constexpr bool IsTransformLength(int32_t points) {
  return points >= ShortestTransform && points <= LongestTransform && (points & (points - 1)) == 0;
}
inline constexpr int32_t BinsOf(int32_t points) { return points / 2 + 1; }

// Hann shows the most of a spectrum; the flat top reads a sine's level right wherever it falls
// between two bins; the 7-term Blackman-Harris keeps a tone's leakage some 180 dB down, under
// the noise of any converter, which THD+N needs; rectangular suits a signal whose periods
// divide the transform, such as the generator's.
enum class SpectrumWindow : int32_t { Hann = 0, FlatTop = 1, BlackmanHarris = 2, Rectangular = 3 };

// Per bin the power of the signal in it: the square of its RMS level in the readout's unit.
// Kept in double: an average of a loud buffer and a quiet one keeps the quiet one's bins.
using PowerSpectrum = std::vector<double>;

inline double BinHertz(double bin, uint32_t sampleRate, int32_t points) {
  return bin * sampleRate / points;
}

// The level of a power in decibels re 1 unit (dBV when calibrated); silence reads the floor.
inline constexpr double LevelFloorDb = -200.0;
double LevelDb(double power);

// The window's equivalent noise bandwidth in bins: a tone's power spreads over its bins, as
// noise's does, that many times what one bin of the spectrum reads for a tone in its middle. A
// band's summed power divided by it is the power of what lies in the band.
double NoiseBandwidthBins(SpectrumWindow window);
// Half the window's main lobe in bins: a tone between two bins leaves this many bins to either
// side of its nearest bin with all but the side lobes of its power.
int32_t HalfLobeBins(SpectrumWindow window);

// The real transform of one length, planned once, in double precision: single precision's
// rounding alone lies near -140 dB, where a good converter's noise begins. The samples are
// windowed as they are copied in, so that a window costs a multiplication a sample.
class SpectrumTransform {
 public:
  explicit SpectrumTransform(int32_t points = ShortestTransform);
  ~SpectrumTransform();
  SpectrumTransform(const SpectrumTransform&) = delete;
  SpectrumTransform& operator=(const SpectrumTransform&) = delete;

  int32_t Points() const { return points_; }
  int32_t Bins() const { return BinsOf(points_); }
  // Transforms Points() samples through the window.
  void Transform(std::span<const double> samples, SpectrumWindow window);
  // The window's Points() samples, by which a caller may fill Input() itself as it reads the
  // samples, and then transform them with TransformInput: the same bins, a pass fewer.
  std::span<const double> WindowSamples(SpectrumWindow window);
  double* Input() { return input_; }
  void TransformInput(SpectrumWindow window);
  // The power of every bin. withoutDc: as if the DC that the window sees had been taken out of
  // the samples first, so that it leaks into no bin beside it.
  void Power(bool withoutDc, PowerSpectrum& power) const;
  // The power of the samples' DC as the window sees it.
  double DcPower() const { return 0.5 * std::norm(bins_[0]); }

 private:
  int32_t points_;
  SpectrumWindow window_ = SpectrumWindow::Hann;
  double* input_;
  std::complex<double>* bins_;
  // Per window its samples, scaled so that a sine of RMS level r in the middle of a bin gives
  // a bin of magnitude r; made when first used.
  std::vector<double> windows_[4];
  struct Plan;
  Plan* plan_;
};

}  // namespace measure
