#include "measure/Distortion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace measure {

namespace {

constexpr SpectrumWindow Window = SpectrumWindow::BlackmanHarris;
// A tone between two bins has all but its side lobes, 180 dB down, within this many bins of its
// nearest bin.
const int32_t Lobe = HalfLobeBins(Window);
// Below this bin the fundamental's lobe would reach the DC's bins or its second harmonic's.
const int32_t BinLimit = 2 * Lobe + 1;

int32_t NearestBin(double bin) { return static_cast<int32_t>(std::lround(bin)); }

// The power of what lies in the band of bins around centre.
double LobePower(const PowerSpectrum& power, int32_t centre) {
  const auto last = static_cast<int32_t>(power.size()) - 1;
  double sum = 0.0;
  for (int32_t k = std::max(0, centre - Lobe); k <= std::min(last, centre + Lobe); ++k) {
    sum += power[static_cast<std::size_t>(k)];
  }
  return sum / NoiseBandwidthBins(Window);
}

// The largest of count powers, 0 for none. In four vectors of four, built for AVX2 as well as
// for the baseline: each comparison waits for the one before on its own vector alone, and the
// order of the comparisons does not matter to the largest of numbers that are never NaN.
__attribute__((target_clones("avx2", "default"))) double LargestOf(const double* power,
                                                                    int32_t count) {
  using Four = double __attribute__((vector_size(32)));
  std::array<Four, 4> lanes{};
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    for (std::size_t v = 0; v < lanes.size(); ++v) {
      Four four;
      std::memcpy(&four, power + k + 4 * v, sizeof four);
      lanes[v] = lanes[v] < four ? four : lanes[v];
    }
  }
  double largest = 0.0;
  for (const Four& four : lanes) {
    largest = std::max(largest, std::max(std::max(four[0], four[1]), std::max(four[2], four[3])));
  }
  for (; k < count; ++k) largest = std::max(largest, power[k]);
  return largest;
}

// The largest power of the bins from .. to - 1, 0 for none.
double LargestIn(const PowerSpectrum& power, int32_t from, int32_t to) {
  const int32_t first = std::max(0, from);
  return to > first ? LargestOf(power.data() + first, to - first) : 0.0;
}

// Whether a harmonic's lobe lies wholly below the Nyquist bin, where it has no mirror image.
bool BelowNyquist(double bin, int32_t points) { return NearestBin(bin) + Lobe < points / 2; }

}  // namespace

std::string_view FigureGapText(FigureGap gap) {
  switch (gap) {
    case FigureGap::None:
      return "";
    case FigureGap::NoSignal:
      return "no signal";
    case FigureGap::NoClearTone:
      return "no tone stands 20 dB above the rest of the band";
    case FigureGap::FramesComing:
      return "the transform has not yet its frames";
    case FigureGap::BelowBinLimit:
      return "too few bins up for its harmonics: choose a longer transform";
    case FigureGap::NoHarmonic:
      return "no harmonic lies below the Nyquist frequency";
  }
  return "";
}

std::vector<double> BandGains(Bandwidth bandwidth, Weighting weighting, uint32_t sampleRate,
                              int32_t points) {
  const Band band = BandOf(bandwidth, sampleRate);
  std::vector<double> gains(static_cast<std::size_t>(BinsOf(points)), 0.0);
  // The DC is no noise: the band starts at bin 1 at the lowest.
  for (std::size_t k = 1; k < gains.size(); ++k) {
    const double hertz = BinHertz(static_cast<double>(k), sampleRate, points);
    if (hertz < band.LowHz || hertz > band.HighHz) continue;
    gains[k] = weighting == Weighting::A ? AWeightingPowerGain(hertz) : 1.0;
  }
  return gains;
}

std::optional<int32_t> StrongestBin(const PowerSpectrum& power, double floorPower) {
  if (power.size() < 2) return std::nullopt;
  const double strongest = LargestIn(power, 1, static_cast<int32_t>(power.size()));
  if (!(strongest > floorPower) || !(strongest > 0.0)) return std::nullopt;
  return static_cast<int32_t>(std::find(power.begin() + 1, power.end(), strongest) -
                              power.begin());
}

bool StandsClear(const DistortionInput& input, double hertz) {
  const double bin = hertz * input.Points / input.SampleRate;
  const int32_t centre = NearestBin(bin);
  const auto bins = static_cast<int32_t>(input.Power.size());
  if (centre < 0 || centre >= bins) return false;
  const double tone = LargestIn(input.Power, std::max(0, centre - 1), std::min(bins, centre + 2));
  // The band's bins, less the lobes of the tone and its harmonics (in rising order).
  const auto& gain = input.BandGain;
  const auto first = static_cast<int32_t>(
      std::find_if(gain.begin(), gain.end(), [](double g) { return g > 0.0; }) - gain.begin());
  const auto end = static_cast<int32_t>(
      gain.rend() - std::find_if(gain.rbegin(), gain.rend(), [](double g) { return g > 0.0; }));
  double strongest = 0.0;
  int32_t from = first;
  for (int32_t h = 1; h <= HighestHarmonic && from < end; ++h) {
    const int32_t at = NearestBin(h * bin);
    strongest = std::max(strongest, LargestIn(input.Power, from, std::min(end, at - Lobe)));
    from = std::max(from, at + Lobe + 1);
  }
  if (from < end) strongest = std::max(strongest, LargestIn(input.Power, from, end));
  return tone > 0.0 && tone >= ClearToneRatio * strongest;
}

std::optional<Distortion> MeasureDistortion(const DistortionInput& input, double fundamentalHz,
                                            FigureGap& gap) {
  const double bin = fundamentalHz * input.Points / input.SampleRate;
  if (bin < BinLimit) {
    gap = FigureGap::BelowBinLimit;
    return std::nullopt;
  }
  const int32_t centre = NearestBin(bin);
  Distortion distortion;
  distortion.FundamentalHz = fundamentalHz;
  distortion.FundamentalPower = LobePower(input.Power, centre);
  if (!(distortion.FundamentalPower > 0.0)) {
    gap = FigureGap::NoSignal;
    return std::nullopt;
  }

  double harmonics = 0.0;
  bool anyHarmonic = false;
  for (int32_t h = 2; h <= HighestHarmonic && BelowNyquist(h * bin, input.Points); ++h) {
    const double power = LobePower(input.Power, NearestBin(h * bin));
    distortion.Harmonic[static_cast<std::size_t>(h - 2)] =
        std::sqrt(power / distortion.FundamentalPower);
    harmonics += power;
    anyHarmonic = true;
  }
  if (!anyHarmonic) {
    gap = FigureGap::NoHarmonic;
    return distortion;
  }

  // Summed around the fundamental's lobe rather than less it, so that nothing of the
  // fundamental's power is left by rounding in a residual 150 dB below it.
  const auto bins = static_cast<int32_t>(input.Power.size());
  const auto bandPower = [&](int32_t from, int32_t to) {
    // In four lanes, which the compiler keeps in one vector register.
    std::array<double, 4> lanes{};
    const double* gain = input.BandGain.data();
    const double* power = input.Power.data();
    int32_t k = std::max(0, from);
    const int32_t end = std::min(bins, to);
    for (; k + 4 <= end; k += 4) {
      for (int32_t lane = 0; lane < 4; ++lane) {
        lanes[static_cast<std::size_t>(lane)] += gain[k + lane] * power[k + lane];
      }
    }
    for (; k < end; ++k) lanes[0] += gain[k] * power[k];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  };
  double rest = bandPower(0, centre - Lobe) + bandPower(centre + Lobe + 1, bins);
  rest /= NoiseBandwidthBins(Window);
  distortion.Thd = std::sqrt(harmonics / distortion.FundamentalPower);
  distortion.Thdn = std::sqrt(rest / distortion.FundamentalPower);
  if (rest > 0.0) {
    distortion.SinadDb = 10.0 * std::log10((distortion.FundamentalPower + rest) / rest);
  }
  gap = FigureGap::None;
  return distortion;
}

}  // namespace measure
