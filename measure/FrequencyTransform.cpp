#include "measure/FrequencyTransform.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>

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

// The window's taps over the bins, with their signs, halved for the two sides, and scaled so
// that a sine of RMS level r in the middle of a bin gives a windowed bin of magnitude r:
// unscaled it reads r N a0 / sqrt 2.
template <int32_t Taps>
std::array<double, Taps> TapsOf(const CosineTerms& terms, int32_t points) {
  const double scale = std::sqrt(2.0) / (points * terms.A[0]);
  std::array<double, Taps> taps{};
  taps[0] = terms.A[0] * scale;
  for (int32_t m = 1; m < Taps; ++m) taps[m] = (m % 2 == 1 ? -0.5 : 0.5) * terms.A[m] * scale;
  return taps;
}

// The window's filter over the padded bins; Taps known when compiled, so that it unrolls.
template <int32_t Taps>
void Filter(const CosineTerms& terms, int32_t points, const std::complex<double>* centre,
            PowerSpectrum& power) {
  const std::array<double, Taps> taps = TapsOf<Taps>(terms, points);
  const int32_t bins = BinsOf(points);
  power.resize(static_cast<std::size_t>(bins));
  const auto* raw = reinterpret_cast<const double*>(centre);
  for (int32_t k = 0; k < bins; ++k) {
    double re = taps[0] * raw[2 * k];
    double im = taps[0] * raw[2 * k + 1];
    for (int32_t m = 1; m < Taps; ++m) {
      re += taps[m] * (raw[2 * (k - m)] + raw[2 * (k + m)]);
      im += taps[m] * (raw[2 * (k - m) + 1] + raw[2 * (k + m) + 1]);
    }
    power[static_cast<std::size_t>(k)] = re * re + im * im;
  }
  // The DC and the Nyquist bin have no mirror image to add.
  power.front() *= 0.5;
  power.back() *= 0.5;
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
    : points_(points),
      input_(nullptr),
      bins_(nullptr),
      padded_(static_cast<std::size_t>(BinsOf(points) + 2 * Reach)),
      plan_(nullptr) {
  if (!IsTransformLength(points)) throw std::invalid_argument("no such transform length");
  input_ = fftw_alloc_real(static_cast<std::size_t>(points));
  bins_ = reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(static_cast<std::size_t>(Bins())));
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

void SpectrumTransform::Transform(std::span<const double> samples) {
  std::copy_n(samples.begin(), points_, input_);
  fftw_execute(plan_->plan);
  // A bin beyond either end is the mirror of one inside: X[-k] = X[N-k] = conj X[k].
  const int32_t bins = Bins();
  std::copy(bins_, bins_ + bins, padded_.begin() + Reach);
  for (int32_t k = 1; k <= Reach; ++k) {
    padded_[static_cast<std::size_t>(Reach - k)] = std::conj(bins_[k]);
    padded_[static_cast<std::size_t>(Reach + bins - 1 + k)] = std::conj(bins_[bins - 1 - k]);
  }
}

void SpectrumTransform::Power(SpectrumWindow window, bool withoutDc, PowerSpectrum& power) {
  const CosineTerms& terms = TermsOf(window);
  const std::complex<double>* centre = padded_.data() + Reach;
  switch (terms.Count) {
    case 1:
      Filter<1>(terms, points_, centre, power);
      break;
    case 2:
      Filter<2>(terms, points_, centre, power);
      break;
    case 5:
      Filter<5>(terms, points_, centre, power);
      break;
    default:
      Filter<7>(terms, points_, centre, power);
      break;
  }
  if (!withoutDc) return;
  for (int32_t k = 0; k < terms.Count && k < Bins(); ++k) {
    power[static_cast<std::size_t>(k)] = std::norm(Windowed(window, true, k));
  }
}

std::complex<double> SpectrumTransform::Windowed(SpectrumWindow window, bool withoutDc,
                                                 int32_t bin) const {
  const CosineTerms& terms = TermsOf(window);
  const std::array<double, 7> taps = TapsOf<7>(terms, points_);
  const auto at = [&](int32_t k) { return padded_[static_cast<std::size_t>(Reach + k)]; };
  const auto filtered = [&](int32_t k) {
    std::complex<double> sum = taps[0] * at(k);
    for (int32_t m = 1; m < terms.Count; ++m) sum += taps[m] * (at(k - m) + at(k + m));
    return sum;
  };
  std::complex<double> sum = filtered(bin);
  // The DC as the window sees it is the constant whose removal leaves windowed bin 0 empty;
  // through the window it reaches bins 0 .. Count - 1, each by its tap. (Taking out the plain
  // mean instead would leave a tone's mean over a part period in those bins, unwindowed.)
  if (withoutDc && bin < terms.Count) sum -= filtered(0) * (taps[static_cast<std::size_t>(bin)] / taps[0]);
  // As Power halves the DC's and the Nyquist bin's power.
  if (bin == 0 || bin == Bins() - 1) sum *= std::sqrt(0.5);
  return sum;
}
