#include "measure/SignalLevels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace measure {

namespace {

constexpr double FullScale = 32768.0;

// Whole-number sums of the raw samples, which cannot overflow, in one loop the compiler
// vectorizes; the offset is taken out after, exactly for any offset within 16 bits.
struct RawSums {
  int32_t Sum = 0;
  int64_t Squares = 0;
  int32_t Magnitudes = 0;
  int32_t Low = 0;
  int32_t High = 0;
};

// Each frame read as one 32-bit word and the channel's half shifted out of it, which the
// compiler makes eight frames a vector: two thirds of the time of the samples read one by one.
// With Windowed the samples go through the window in the same pass as well.
template <bool Windowed>
[[gnu::always_inline]] inline RawSums SumFrames(BufferFrames frames, Channel channel,
                                                const ReadoutUnit& unit, double* out,
                                                const double* window, double* windowed) {
  RawSums sums;
  sums.Low = sums.High = Sample(frames, 0, channel);
  const int32_t offset = unit.ZeroOffset;
  const double perCount = unit.PerCount;
  const int32_t shift =
      (channel == Channel::A) == (std::endian::native == std::endian::little) ? 16 : 0;
  const auto* bytes = reinterpret_cast<const char*>(frames.data());
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    uint32_t word;
    std::memcpy(&word, bytes + 4 * frame, 4);
    const int32_t sample = static_cast<int32_t>(word << shift) >> 16;
    sums.Sum += sample;
    sums.Squares += sample * sample;
    const int32_t shifted = sample - offset;
    sums.Magnitudes += std::abs(shifted);
    sums.Low = std::min(sums.Low, sample);
    sums.High = std::max(sums.High, sample);
    const double value = static_cast<double>(shifted) * perCount;
    out[frame] = value;
    if constexpr (Windowed) windowed[frame] = value * window[frame];
  }
  return sums;
}

}  // namespace

// Built for AVX2 as well as for the baseline, the processor's chosen when the program starts:
// twice the lanes for the sums and the conversion.
__attribute__((target_clones("avx2", "default"))) SignalLevels MeasureLevels(
    BufferFrames frames, Channel channel, const ReadoutUnit& unit,
    std::span<double, audio::FramesPerBuffer> samples, const double* window,
    double* windowed) {
  const auto [sumRaw, sumRawSquares, sumMagnitudes, low, high] =
      window != nullptr
          ? SumFrames<true>(frames, channel, unit, samples.data(), window, windowed)
          : SumFrames<false>(frames, channel, unit, samples.data(), nullptr, nullptr);
  const int32_t offset = unit.ZeroOffset;
  constexpr double n = audio::FramesPerBuffer;
  const double scale = std::abs(unit.PerCount);
  const auto o = static_cast<double>(offset);
  const double sum = static_cast<double>(sumRaw) - n * o;
  const double meanCounts = sum / n;
  const double meanSquares =
      (static_cast<double>(sumRawSquares) - 2 * o * static_cast<double>(sumRaw)) / n + o * o;

  SignalLevels levels;
  levels.Dc = meanCounts * unit.PerCount;
  levels.MeanRectified = static_cast<double>(sumMagnitudes) / n * scale;
  levels.Rms = std::sqrt(meanSquares) * scale;
  levels.AcRms = std::sqrt(std::max(0.0, meanSquares - meanCounts * meanCounts)) * scale;
  // A negative calibration factor turns the signal over.
  levels.Min = std::min(unit.Of(low), unit.Of(high));
  levels.Max = std::max(unit.Of(low), unit.Of(high));
  levels.PeakToPeak = levels.Max - levels.Min;
  if (levels.Rms > 0.0) {
    levels.Crest = std::max(std::abs(levels.Min), std::abs(levels.Max)) / levels.Rms;
    levels.RmsDb = 20.0 * std::log10(levels.Rms);
  }
  const int32_t peak = std::max(std::abs(int32_t{low}), std::abs(int32_t{high}));
  if (peak > 0) levels.PeakDbfs = 20.0 * std::log10(peak / FullScale);
  return levels;
}

SignalLevels MeasureLevels(BufferFrames frames, Channel channel, const ReadoutUnit& unit) {
  std::array<double, audio::FramesPerBuffer> samples;
  return MeasureLevels(frames, channel, unit, samples);
}

}  // namespace measure
