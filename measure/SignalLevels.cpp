/*
 * One pass over the buffer gathers whole-number sums and the two extreme samples, and everything
 * else is worked out from those. Zero offset and calibration enter only after the loop, except in
 * the magnitudes, which need the offset sample by sample. The full-scale decibels alone ignore
 * both.
 */
#include "measure/SignalLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double FullScale = 32768.0;

}  // namespace

SignalLevels MeasureLevels(BufferFrames frames, Channel channel, const ReadoutUnit& unit) {
  // Whole-number sums of the raw samples, which cannot overflow; the offset is taken out after,
  // exactly for any offset within 16 bits.
  int64_t sumRaw = 0;
  int64_t sumRawSquares = 0;
  int64_t sumMagnitudes = 0;
  const int64_t offset = unit.ZeroOffset;
  // Seeded from a real sample, so a signal wholly above or below zero keeps its true extremes.
  int16_t lowest = Sample(frames, 0, channel);
  int16_t highest = lowest;
  for (int32_t frame = 0; frame < capture::FramesPerBuffer; ++frame) {
    const int16_t sample = Sample(frames, frame, channel);
    sumRaw += sample;
    sumRawSquares += int32_t{sample} * int32_t{sample};
    sumMagnitudes += std::abs(sample - offset);
    lowest = std::min(lowest, sample);
    highest = std::max(highest, sample);
  }
  constexpr double n = capture::FramesPerBuffer;
  const double scale = std::abs(unit.PerCount);
  const auto o = static_cast<double>(offset);
  const double sum = static_cast<double>(sumRaw) - n * o;
  const double meanCounts = sum / n;
  // The mean of (sample - o) squared, expanded: samples 3 and 5 with offset 4 give (34 - 64) / 2 +
  // 16 = 1.
  const double meanSquares =
      (static_cast<double>(sumRawSquares) - 2 * o * static_cast<double>(sumRaw)) / n + o * o;

  SignalLevels levels;
  levels.Dc = meanCounts * unit.PerCount;
  levels.MeanRectified = static_cast<double>(sumMagnitudes) / n * scale;
  levels.Rms = std::sqrt(meanSquares) * scale;
  // Rounding can leave a constant signal's difference just below zero, whose root would be NaN.
  levels.AcRms = std::sqrt(std::max(0.0, meanSquares - meanCounts * meanCounts)) * scale;
  // A negative calibration factor turns the signal over.
  levels.Min = std::min(unit.Of(lowest), unit.Of(highest));
  levels.Max = std::max(unit.Of(lowest), unit.Of(highest));
  levels.PeakToPeak = levels.Max - levels.Min;
  if (levels.Rms > 0.0) {
    levels.Crest = std::max(std::abs(levels.Min), std::abs(levels.Max)) / levels.Rms;
    levels.RmsDb = 20.0 * std::log10(levels.Rms);
  }
  // Widened first, as 32768, the magnitude of the lowest sample, does not fit 16 bits; it gives 0
  // dB.
  const int32_t peak = std::max(std::abs(int32_t{lowest}), std::abs(int32_t{highest}));
  if (peak > 0) levels.PeakDbfs = 20.0 * std::log10(peak / FullScale);
  return levels;
}
