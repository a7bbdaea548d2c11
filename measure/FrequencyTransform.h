#pragma once

#include <array>
#include <complex>
#include <cstdint>

#include "measure/BufferFrames.h"
#include "measure/ReadoutUnit.h"

// A spectrum is one buffer's: 4096 points, bins 0 .. 2048 of sampleRate / 4096 each.
inline constexpr int32_t SpectrumPoints = capture::FramesPerBuffer;
inline constexpr int32_t SpectrumBins = SpectrumPoints / 2 + 1;

// Hann shows the most of a spectrum; the flat top reads a sine's level right wherever it falls
// between two bins, and keeps its leakage more than 90 dB down, which distortion needs.
enum class SpectrumWindow : int32_t { Hann = 0, FlatTop = 1 };

// Per bin the power of the signal in it: the square of its RMS level in the readout's unit.
using PowerSpectrum = std::array<float, SpectrumBins>;

inline double BinHertz(int32_t bin, uint32_t sampleRate) {
  return static_cast<double>(bin) * sampleRate / SpectrumPoints;
}

// The level of a power in decibels re 1 unit (dBV when calibrated); silence reads the floor.
inline constexpr double LevelFloorDb = -200.0;
double LevelDb(double power);

// The window's equivalent noise bandwidth in bins: a tone's power spreads over its bins, as
// noise's does, that many times what one bin of the spectrum reads for a tone in its middle. A
// band's summed power divided by it is the power of what lies in the band.
double NoiseBandwidthBins(SpectrumWindow window);

// The real 4096-point transform, planned once. Both windows are sums of cosines, so each is a
// few-tap filter over the bins of one unwindowed transform: a channel costs one transform
// whichever windows it is looked at through.
class SpectrumTransform {
 public:
  SpectrumTransform();
  ~SpectrumTransform();
  SpectrumTransform(const SpectrumTransform&) = delete;
  SpectrumTransform& operator=(const SpectrumTransform&) = delete;

  // Transforms one channel; the powers through either window are then read from it.
  void Transform(BufferFrames frames, Channel channel, const ReadoutUnit& unit);
  void Power(SpectrumWindow window, PowerSpectrum& power) const;

 private:
  // The widest window reaches this many bins to either side.
  static constexpr int32_t Reach = 4;

  float* input_;
  std::complex<float>* bins_;
  // The bins with their mirrors beyond both ends, so that the windows' filters run unbroken.
  std::array<std::complex<float>, SpectrumBins + 2 * Reach> padded_{};
  struct Plan;
  Plan* plan_;
};
