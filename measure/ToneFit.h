#pragma once

#include <complex>
#include <optional>
#include <span>

namespace measure {

// A tone of known frequency in a run of samples, found by least squares: the sine of that
// frequency and the DC that come closest to the samples. Unlike a transform's bin, the fit is
// exact whatever part of a period the run holds, and it reads a tone far below the noise, whose
// share of the fit shrinks as the run grows.
struct ToneFit {
  // The tone's peak amplitude and its phase at the run's first sample, as a cosine:
  // amplitude · cos(2π f n / fs + phase) is what the fit found.
  std::complex<double> Phasor;
  double Dc = 0.0;
  // The RMS level of what the tone and the DC leave: noise, hum and the harmonics.
  double ResidualRms = 0.0;
  // The RMS level of harmonics 2 .. 10 that lie below half the sample rate, each fitted to that
  // residual likewise; empty when none of them does.
  std::optional<double> HarmonicsRms;
  // How far the amplitude can be off from noise alone: the standard error of a fitted
  // amplitude, the residual's RMS level times √(2 / N).
  double AmplitudeError = 0.0;

  double Amplitude() const { return std::abs(Phasor); }
  double Rms() const;
  // The tone stands clear of what the fit could have found in the residual alone.
  bool Detected() const;
};

// Fits the tone of cycles per sample (its frequency over the sample rate, 0 < f < 0.5) to the
// samples. With fewer than three samples nothing is found: the fit is empty.
ToneFit FitTone(std::span<const double> samples, double cyclesPerSample);

}  // namespace measure
