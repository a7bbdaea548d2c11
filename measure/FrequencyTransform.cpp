#include "measure/FrequencyTransform.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The periodic cosine-sum windows, w[n] = sum over m of (-1)^m a[m] cos(2 pi m n / N): the
// Hann window, and the flat top of five terms whose side lobes lie 93 dB down.
constexpr std::array<double, 2> HannTerms = {0.5, 0.5};
constexpr std::array<double, 5> FlatTopTerms = {0.21557895, 0.41663158, 0.277263158, 0.083578947,
                                                0.006947368};

}  // namespace

// The planner is estimated, not measured: a measured plan costs a noticeable pause when the
// analyser opens and may differ from run to run, and then the window and the offline tool could
// differ in the last digits of one buffer. The estimated plan of a 4096-point transform is near
// the measured one (the benchmark shows both).
struct SpectrumTransform::Plan {
  fftwf_plan plan;
};

namespace {

template <std::size_t Taps>
double NoiseBandwidthOf(const std::array<double, Taps>& terms) {
  // N sum w^2 / (sum w)^2, the cosines' squares averaging a half over the period.
  double squares = terms[0] * terms[0];
  for (std::size_t m = 1; m < Taps; ++m) squares += terms[m] * terms[m] / 2.0;
  return squares / (terms[0] * terms[0]);
}

}  // namespace

double NoiseBandwidthBins(SpectrumWindow window) {
  return window == SpectrumWindow::Hann ? NoiseBandwidthOf(HannTerms)
                                        : NoiseBandwidthOf(FlatTopTerms);
}

double LevelDb(double power) {
  if (!(power > 0.0)) return LevelFloorDb;
  return std::max(LevelFloorDb, 10.0 * std::log10(power));
}

SpectrumTransform::SpectrumTransform()
    : input_(fftwf_alloc_real(SpectrumPoints)),
      bins_(reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(SpectrumBins))),
      plan_(nullptr) {
  if (input_ == nullptr || bins_ == nullptr) {
    fftwf_free(input_);
    fftwf_free(bins_);
    throw std::bad_alloc();
  }
  plan_ = new Plan{fftwf_plan_dft_r2c_1d(SpectrumPoints, input_,
                                         reinterpret_cast<fftwf_complex*>(bins_),
                                         FFTW_ESTIMATE | FFTW_DESTROY_INPUT)};
}

SpectrumTransform::~SpectrumTransform() {
  fftwf_destroy_plan(plan_->plan);
  delete plan_;
  fftwf_free(input_);
  fftwf_free(bins_);
}

void SpectrumTransform::Transform(BufferFrames frames, Channel channel, const ReadoutUnit& unit) {
  for (int32_t frame = 0; frame < SpectrumPoints; ++frame) {
    input_[frame] = static_cast<float>(unit.Of(Sample(frames, frame, channel)));
  }
  fftwf_execute(plan_->plan);
  // A bin beyond either end is the mirror of one inside: X[-k] = X[N-k] = conj X[k].
  std::copy(bins_, bins_ + SpectrumBins, padded_.begin() + Reach);
  for (int32_t k = 1; k <= Reach; ++k) {
    padded_[Reach - k] = std::conj(bins_[k]);
    padded_[Reach + SpectrumBins - 1 + k] = std::conj(bins_[SpectrumBins - 1 - k]);
  }
}

namespace {

// The window's filter over the padded bins; Taps known when compiled, so that it unrolls.
template <std::size_t Taps>
void Filter(const std::array<double, Taps>& terms, const std::complex<float>* centre,
            PowerSpectrum& power) {
  // The taps with their signs, halved for the two sides.
  std::array<float, Taps> weight{};
  weight[0] = static_cast<float>(terms[0]);
  for (std::size_t m = 1; m < Taps; ++m) {
    weight[m] = static_cast<float>((m % 2 == 1 ? -0.5 : 0.5) * terms[m]);
  }
  // A sine of RMS level r in the middle of bin k gives |Y[k]| = r N a0 / sqrt 2.
  const double gain = SpectrumPoints * terms[0];
  const auto twice = static_cast<float>(2.0 / (gain * gain));
  for (int32_t k = 0; k < SpectrumBins; ++k) {
    float re = weight[0] * centre[k].real();
    float im = weight[0] * centre[k].imag();
    for (std::size_t m = 1; m < Taps; ++m) {
      const auto d = static_cast<int32_t>(m);
      re += weight[m] * (centre[k - d].real() + centre[k + d].real());
      im += weight[m] * (centre[k - d].imag() + centre[k + d].imag());
    }
    power[k] = (re * re + im * im) * twice;
  }
  // The DC and the Nyquist bin have no mirror image to add.
  power[0] *= 0.5f;
  power[SpectrumBins - 1] *= 0.5f;
}

}  // namespace

void SpectrumTransform::Power(SpectrumWindow window, PowerSpectrum& power) const {
  const std::complex<float>* centre = padded_.data() + Reach;
  if (window == SpectrumWindow::Hann) {
    Filter(HannTerms, centre, power);
  } else {
    Filter(FlatTopTerms, centre, power);
  }
}
