#include "measure/Distortion.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the flat top's main lobe, with a bin to spare for a fundamental between two bins.
constexpr int32_t Lobe = 6;
constexpr int32_t HighestHarmonic = 10;

// The power of what lies in the flat top's band of bins around centre.
double BandPower(const PowerSpectrum& flatTop, int32_t centre) {
  double sum = 0.0;
  for (int32_t k = std::max(0, centre - Lobe); k <= std::min(SpectrumBins - 1, centre + Lobe);
       ++k) {
    sum += flatTop[k];
  }
  return sum / NoiseBandwidthBins(SpectrumWindow::FlatTop);
}

}  // namespace

std::optional<Distortion> FindDistortion(const PowerSpectrum& hann, const PowerSpectrum& flatTop,
                                         uint32_t sampleRate, double countedHertz) {
  // Below two lobes up, the fundamental's band would take in the DC's.
  if (countedHertz * SpectrumPoints / sampleRate < 2 * Lobe) return std::nullopt;
  const auto first = hann.begin() + 2 * Lobe;
  const auto strongest = std::max_element(first, hann.end() - 1);
  if (!(*strongest > 0.0f)) return std::nullopt;
  const auto peak = static_cast<int32_t>(strongest - hann.begin());
  if (peak == 2 * Lobe) return std::nullopt;  // still falling from the DC: no fundamental

  const double left = LevelDb(hann[peak - 1]);
  const double centre = LevelDb(hann[peak]);
  const double right = LevelDb(hann[peak + 1]);
  const double curvature = left - 2 * centre + right;
  const double offset = curvature < 0.0 ? 0.5 * (left - right) / curvature : 0.0;

  Distortion distortion;
  distortion.FundamentalHz = BinHertz(peak, sampleRate) + offset * sampleRate / SpectrumPoints;
  distortion.FundamentalPower = BandPower(flatTop, peak);
  if (!(distortion.FundamentalPower > 0.0)) return std::nullopt;

  const double nyquist = sampleRate / 2.0;
  double harmonics = 0.0;
  for (int32_t h = 2; h <= HighestHarmonic && h * distortion.FundamentalHz < nyquist; ++h) {
    const double bin = h * distortion.FundamentalHz * SpectrumPoints / sampleRate;
    harmonics += BandPower(flatTop, static_cast<int32_t>(std::lround(bin)));
  }
  double rest = 0.0;
  for (int32_t k = Lobe + 1; k < SpectrumBins; ++k) {
    if (std::abs(k - peak) > Lobe) rest += flatTop[k];
  }
  rest /= NoiseBandwidthBins(SpectrumWindow::FlatTop);
  distortion.Thd = std::sqrt(harmonics / distortion.FundamentalPower);
  distortion.Thdn = std::sqrt(rest / distortion.FundamentalPower);
  return distortion;
}

std::optional<double> SinadDb(const Distortion& distortion) {
  if (!(distortion.Thdn > 0.0)) return std::nullopt;
  const double rest = distortion.Thdn * distortion.Thdn;
  return 10.0 * std::log10((1.0 + rest) / rest);
}
