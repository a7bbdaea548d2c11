#include "platform/wavein/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace wavein {
namespace {

// The modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; term > 1e-12 * sum; ++k) {
    const double factor = x / (2.0 * k);
    term *= factor * factor;
    sum += term;
  }
  return sum;
}

// A linear-phase low-pass FIR with a Kaiser window (Kaiser's formulas for beta and length):
// cutoff and transition width are fractions of the sample rate; the taps sum to gain.
std::vector<double> KaiserLowPass(double cutoff, double transition, double stopbandDb,
                                  double gain) {
  const double beta = 0.1102 * (stopbandDb - 8.7);
  const double width = 2.0 * std::numbers::pi * transition;
  auto length = static_cast<size_t>(std::ceil((stopbandDb - 7.95) / (2.285 * width))) + 1;
  length |= 1;  // odd, so that the centre falls on a tap
  const double centre = static_cast<double>(length - 1) / 2.0;
  const double besselBeta = BesselI0(beta);
  std::vector<double> taps(length);
  for (size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) - centre;
    const double sinc = t == 0.0 ? 1.0
                                 : std::sin(2.0 * std::numbers::pi * cutoff * t) /
                                       (std::numbers::pi * t) / (2.0 * cutoff);
    const double ratio = t / centre;
    const double window = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - ratio * ratio)));
    taps[n] = sinc * window / besselBeta;
  }
  const double sum = std::accumulate(taps.begin(), taps.end(), 0.0);
  for (double& tap : taps) tap *= gain / sum;
  return taps;
}

int16_t Saturate(double value) {
  return static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

}  // namespace

Resampler::Resampler(uint32_t inRate, uint32_t outRate, unsigned channels)
    : channels_(channels),
      up_(outRate / std::gcd(inRate, outRate)),
      down_(inRate / std::gcd(inRate, outRate)) {
  // The filter runs at the interpolated rate inRate * up_; everything is a fraction of it.
  const double filterRate = static_cast<double>(inRate) * up_;
  const double nyquist = std::min(inRate, outRate) / 2.0;
  const double transition = (1.0 - PassbandEdge) * nyquist / filterRate;
  const double cutoff = (1.0 + PassbandEdge) / 2.0 * nyquist / filterRate;
  const std::vector<double> prototype = KaiserLowPass(cutoff, transition, StopbandDb, up_);

  taps_ = (prototype.size() + up_ - 1) / up_;
  coefficients_.assign(size_t{up_} * taps_, 0.0);
  for (size_t n = 0; n < prototype.size(); ++n) {
    coefficients_[(n % up_) * taps_ + n / up_] = prototype[n];
  }
  history_.assign(channels_, std::vector<double>(2 * taps_, 0.0));
}

void Resampler::Process(const int16_t* frames, size_t frameCount, std::vector<int16_t>& out) {
  for (size_t frame = 0; frame < frameCount; ++frame) {
    newest_ = newest_ == 0 ? taps_ - 1 : newest_ - 1;
    for (unsigned c = 0; c < channels_; ++c) {
      const double sample = frames[frame * channels_ + c];
      history_[c][newest_] = sample;
      history_[c][newest_ + taps_] = sample;
    }
    // Outputs that fall between this input frame and the next.
    for (; phase_ < up_; phase_ += down_) Emit(phase_, out);
    phase_ -= up_;
  }
}

void Resampler::Emit(uint32_t phase, std::vector<int16_t>& out) const {
  const double* taps = coefficients_.data() + size_t{phase} * taps_;
  for (unsigned c = 0; c < channels_; ++c) {
    const double* window = history_[c].data() + newest_;
    out.push_back(Saturate(std::inner_product(taps, taps + taps_, window, 0.0)));
  }
}

}  // namespace wavein
