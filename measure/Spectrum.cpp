#include "measure/Spectrum.h"

#include <fftw3.h>

#include <cmath>
#include <new>
#include <span>

namespace {

// The periodic cosine-sum windows, w[n] = sum over m of (-1)^m a[m] cos(2 pi m n / N): the
// Hann window, and the flat top of five terms whose side lobes lie 93 dB down.
constexpr double HannTerms[] = {0.5, 0.5};
constexpr double FlatTopTerms[] = {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368};

std::span<const double> Terms(SpectrumWindow window) {
  if (window == SpectrumWindow::Hann) return HannTerms;
  return FlatTopTerms;
}

}  // namespace

// The planner is estimated, not measured: a measured plan costs a noticeable pause when the
// analyser opens and may differ from run to run, and then the window and the offline tool could
// differ in the last digits of one buffer. The estimated plan of a 4096-point transform is near
// the measured one (the benchmark shows both).
struct SpectrumTransform::Plan {
  fftwf_plan plan;
};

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
}

void SpectrumTransform::Power(SpectrumWindow window, PowerSpectrum& power) const {
  const std::span<const double> terms = Terms(window);
  const auto taps = static_cast<int32_t>(terms.size());
  // A bin beyond either end is the mirror of one inside: X[-k] = X[N-k] = conj X[k].
  const auto bin = [this](int32_t k) {
    if (k < 0) return std::conj(bins_[-k]);
    if (k >= SpectrumBins) return std::conj(bins_[SpectrumPoints - k]);
    return bins_[k];
  };
  // A sine of RMS level r in the middle of bin k gives |Y[k]| = r N a0 / sqrt 2.
  const double gain = SpectrumPoints * terms[0];
  for (int32_t k = 0; k < SpectrumBins; ++k) {
    std::complex<double> sum = std::complex<double>(bins_[k]) * terms[0];
    double sign = -0.5;
    for (int32_t m = 1; m < taps; ++m, sign = -sign) {
      sum += sign * terms[m] *
             (std::complex<double>(bin(k - m)) + std::complex<double>(bin(k + m)));
    }
    const double both = (k == 0 || k == SpectrumBins - 1) ? 1.0 : 2.0;
    power[k] = static_cast<float>(both * std::norm(sum) / (gain * gain));
  }
}
