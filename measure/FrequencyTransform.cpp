#include "measure/FrequencyTransform.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

namespace measure {

namespace {

// The periodic cosine-sum windows, w[n] = sum over m of (-1)^m a[m] cos(2 pi m n / N).
struct CosineTerms {
  std::array<double, 7> A{};
  int32_t Count = 0;
};

// Hann; the flat top of five terms whose side lobes lie 93 dB down; the 7-term Blackman-Harris
// of side lobes 180 dB down; the rectangular window, a single term.
constexpr CosineTerms HannTerms{{0.5, 0.5}, 2};
constexpr CosineTerms FlatTopTerms{{0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368},
                                   5};
constexpr CosineTerms BlackmanHarrisTerms{{0.27105140069342, 0.43329793923448, 0.21812299954311,
                                           0.06592544638803, 0.01081174209837, 0.00077658482522,
                                           0.00001388721735},
                                          7};
constexpr CosineTerms RectangularTerms{{1.0}, 1};

// The power of each bin from its real and imaginary parts, built for AVX2 as well as for the
// baseline: a fifth less time (the same products and sums, no fused ones).
__attribute__((target_clones("avx2", "default"))) void BinPowers(const double* parts, double* power,
                                                                 std::size_t bins) {
  for (std::size_t k = 0; k < bins; ++k) {
    power[k] = parts[2 * k] * parts[2 * k] + parts[2 * k + 1] * parts[2 * k + 1];
  }
}

// The samples through the window, built for AVX2 as well as for the baseline (the same
// products).
__attribute__((target_clones("avx2", "default"))) void Windowed(const double* __restrict samples,
                                                                 const double* __restrict window,
                                                                 double* __restrict out,
                                                                 int32_t count) {
  for (int32_t n = 0; n < count; ++n) out[n] = samples[n] * window[n];
}

const CosineTerms& TermsOf(SpectrumWindow window) {
  switch (window) {
    case SpectrumWindow::FlatTop:
      return FlatTopTerms;
    case SpectrumWindow::BlackmanHarris:
      return BlackmanHarrisTerms;
    case SpectrumWindow::Rectangular:
      return RectangularTerms;
    case SpectrumWindow::Hann:
      break;
  }
  return HannTerms;
}

}  // namespace

// The planner is estimated, not measured: a measured plan costs a noticeable pause when the
// analyser opens and may differ from run to run, and then the window and the offline tool could
// differ in the last digits of one buffer.
struct SpectrumTransform::Plan {
  fftw_plan plan;
};

double NoiseBandwidthBins(SpectrumWindow window) {
  // N sum w^2 / (sum w)^2, the cosines' squares averaging a half over the period.
  const CosineTerms& terms = TermsOf(window);
  double squares = terms.A[0] * terms.A[0];
  for (int32_t m = 1; m < terms.Count; ++m) squares += terms.A[m] * terms.A[m] / 2.0;
  return squares / (terms.A[0] * terms.A[0]);
}

int32_t HalfLobeBins(SpectrumWindow window) { return TermsOf(window).Count; }

double LevelDb(double power) {
  if (!(power > 0.0)) return LevelFloorDb;
  return std::max(LevelFloorDb, 10.0 * std::log10(power));
}

SpectrumTransform::SpectrumTransform(int32_t points)
    : points_(points), input_(nullptr), bins_(nullptr), plan_(nullptr) {
  if (!IsTransformLength(points)) throw std::invalid_argument("no such transform length");
  input_ = fftw_alloc_real(static_cast<std::size_t>(points));
  bins_ = reinterpret_cast<std::complex<double>*>(
      fftw_alloc_complex(static_cast<std::size_t>(Bins())));
  if (input_ == nullptr || bins_ == nullptr) {
    fftw_free(input_);
    fftw_free(bins_);
    throw std::bad_alloc();
  }
  plan_ = new Plan{fftw_plan_dft_r2c_1d(points, input_, reinterpret_cast<fftw_complex*>(bins_),
                                        FFTW_ESTIMATE | FFTW_DESTROY_INPUT)};
}

SpectrumTransform::~SpectrumTransform() {
  fftw_destroy_plan(plan_->plan);
  delete plan_;
  fftw_free(input_);
  fftw_free(bins_);
}

std::span<const double> SpectrumTransform::WindowSamples(SpectrumWindow window) {
  std::vector<double>& w = windows_[static_cast<std::size_t>(window)];
  if (w.empty()) {
    const CosineTerms& terms = TermsOf(window);
    // A sine of RMS level r in the middle of bin k gives |X[k]| = r N a0 / sqrt 2 unscaled.
    const double scale = std::sqrt(2.0) / (points_ * terms.A[0]);
    w.resize(static_cast<std::size_t>(points_));
    for (int32_t n = 0; n < points_; ++n) {
      double sum = 0.0;
      for (int32_t m = 0; m < terms.Count; ++m) {
        sum += (m % 2 == 0 ? 1.0 : -1.0) * terms.A[m] *
               std::cos(2 * std::numbers::pi * m * n / points_);
      }
      w[static_cast<std::size_t>(n)] = sum * scale;
    }
  }
  return w;
}

void SpectrumTransform::Transform(std::span<const double> samples, SpectrumWindow window) {
  Windowed(samples.data(), WindowSamples(window).data(), input_, points_);
  TransformInput(window);
}

void SpectrumTransform::TransformInput(SpectrumWindow window) {
  window_ = window;
  fftw_execute(plan_->plan);
}

void SpectrumTransform::Power(bool withoutDc, PowerSpectrum& power) const {
  const auto bins = static_cast<std::size_t>(Bins());
  power.resize(bins);
  BinPowers(reinterpret_cast<const double*>(bins_), power.data(), bins);
  if (withoutDc) {
    // The DC as the window sees it is the constant whose removal leaves bin 0 empty: through
    // the window it reaches bins 0 .. Count - 1, each by its term, the term's half with its
    // sign. (Taking out the plain mean instead would leave a tone's mean over a part period in
    // those bins.)
    const CosineTerms& terms = TermsOf(window_);
    const double dc = bins_[0].real();
    for (int32_t k = 0; k < terms.Count && k < Bins(); ++k) {
      const double share = k == 0 ? 1.0 : (k % 2 == 1 ? -0.5 : 0.5) * terms.A[k] / terms.A[0];
      power[static_cast<std::size_t>(k)] = std::norm(bins_[k] - dc * share);
    }
  }
  // The DC and the Nyquist bin have no mirror image to add.
  power.front() *= 0.5;
  power.back() *= 0.5;
}

}  // namespace measure
