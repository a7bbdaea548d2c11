#include "measure/ToneFit.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace measure {

namespace {

constexpr int LastHarmonic = 10;

// The least-squares fit of a·cos + b·sin + c at one frequency: the normal equations of three
// unknowns, solved by Cramer's rule (the matrix is well conditioned for a run of a period or
// more, and still solvable for less).
struct SineFit {
  double Cos = 0.0;
  double Sin = 0.0;
  double Dc = 0.0;
  bool Solved = false;
};

// The phase of the sample n of a tone of cycles per sample, kept exact for long runs by taking
// whole cycles off before the angle is formed.
double Angle(double cyclesPerSample, std::size_t n) {
  const double cycles = cyclesPerSample * static_cast<double>(n);
  return 2.0 * std::numbers::pi * (cycles - std::floor(cycles));
}

SineFit FitSine(std::span<const double> samples, double cyclesPerSample) {
  // Sums of the products of the columns (cos, sin, 1) and of each with the samples.
  double cc = 0, ss = 0, cs = 0, c1 = 0, s1 = 0, xc = 0, xs = 0, x1 = 0;
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const double angle = Angle(cyclesPerSample, n);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double x = samples[n];
    cc += c * c;
    ss += s * s;
    cs += c * s;
    c1 += c;
    s1 += s;
    xc += x * c;
    xs += x * s;
    x1 += x;
  }
  const double n1 = static_cast<double>(samples.size());
  const std::array<std::array<double, 3>, 3> m{{{cc, cs, c1}, {cs, ss, s1}, {c1, s1, n1}}};
  const std::array<double, 3> r{xc, xs, x1};
  const auto det = [](const std::array<std::array<double, 3>, 3>& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  SineFit fit;
  // Relative to the matrix's scale, so that only a truly singular one (too few samples) fails.
  if (!(std::abs(d) > 1e-12 * n1 * n1 * n1)) return fit;
  std::array<double, 3> solved{};
  for (int column = 0; column < 3; ++column) {
    std::array<std::array<double, 3>, 3> replaced = m;
    for (int row = 0; row < 3; ++row) replaced[row][column] = r[row];
    solved[column] = det(replaced) / d;
  }
  fit = {solved[0], solved[1], solved[2], true};
  return fit;
}

void Subtract(std::vector<double>& samples, const SineFit& fit, double cyclesPerSample) {
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const double angle = Angle(cyclesPerSample, n);
    samples[n] -= fit.Cos * std::cos(angle) + fit.Sin * std::sin(angle) + fit.Dc;
  }
}

double Rms(const std::vector<double>& samples) {
  double sum = 0.0;
  for (double x : samples) sum += x * x;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace

double ToneFit::Rms() const { return Amplitude() / std::numbers::sqrt2; }

bool ToneFit::Detected() const { return Amplitude() > 10.0 * AmplitudeError; }

ToneFit FitTone(std::span<const double> samples, double cyclesPerSample) {
  ToneFit tone;
  const SineFit fundamental = FitSine(samples, cyclesPerSample);
  if (!fundamental.Solved) return tone;
  // a·cos + b·sin = A·cos(ωn + φ) with A e^{iφ} = a − i b.
  tone.Phasor = {fundamental.Cos, -fundamental.Sin};
  tone.Dc = fundamental.Dc;
  std::vector<double> residual(samples.begin(), samples.end());
  Subtract(residual, fundamental, cyclesPerSample);
  tone.ResidualRms = Rms(residual);
  tone.AmplitudeError =
      tone.ResidualRms * std::sqrt(2.0 / static_cast<double>(samples.size()));
  double harmonicPower = 0.0;
  bool anyHarmonic = false;
  for (int h = 2; h <= LastHarmonic && h * cyclesPerSample < 0.5; ++h) {
    const SineFit harmonic = FitSine(residual, h * cyclesPerSample);
    if (!harmonic.Solved) continue;
    anyHarmonic = true;
    harmonicPower += (harmonic.Cos * harmonic.Cos + harmonic.Sin * harmonic.Sin) / 2.0;
  }
  if (anyHarmonic) tone.HarmonicsRms = std::sqrt(harmonicPower);
  return tone;
}

}  // namespace measure
