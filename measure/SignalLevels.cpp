#include "measure/SignalLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double FullScale = 32768.0;

}  // namespace

SignalLevels MeasureLevels(BufferFrames frames, Channel channel, const ReadoutUnit& unit) {
  // The sums are of counts less the offset: whole numbers, so the results do not depend on the
  // order of adding. The squares go into a double, which no offset from the settings overflows.
  int64_t sum = 0;
  int64_t sumMagnitudes = 0;
  double sumSquares = 0.0;
  int16_t lowest = Sample(frames, 0, channel);
  int16_t highest = lowest;
  for (int32_t frame = 0; frame < capture::FramesPerBuffer; ++frame) {
    const int16_t sample = Sample(frames, frame, channel);
    const int64_t corrected = int64_t{sample} - unit.ZeroOffset;
    sum += corrected;
    sumMagnitudes += std::abs(corrected);
    sumSquares += static_cast<double>(corrected) * static_cast<double>(corrected);
    lowest = std::min(lowest, sample);
    highest = std::max(highest, sample);
  }
  constexpr double n = capture::FramesPerBuffer;
  const double scale = std::abs(unit.PerCount);
  const double meanCounts = static_cast<double>(sum) / n;
  const double meanSquares = sumSquares / n;

  SignalLevels levels;
  levels.Dc = meanCounts * unit.PerCount;
  levels.MeanRectified = static_cast<double>(sumMagnitudes) / n * scale;
  levels.Rms = std::sqrt(meanSquares) * scale;
  levels.AcRms = std::sqrt(std::max(0.0, meanSquares - meanCounts * meanCounts)) * scale;
  // A negative calibration factor turns the signal over.
  levels.Min = std::min(unit.Of(lowest), unit.Of(highest));
  levels.Max = std::max(unit.Of(lowest), unit.Of(highest));
  levels.PeakToPeak = levels.Max - levels.Min;
  if (levels.Rms > 0.0) {
    levels.Crest = std::max(std::abs(levels.Min), std::abs(levels.Max)) / levels.Rms;
    levels.RmsDb = 20.0 * std::log10(levels.Rms);
  }
  const int32_t peak = std::max(std::abs(int32_t{lowest}), std::abs(int32_t{highest}));
  if (peak > 0) levels.PeakDbfs = 20.0 * std::log10(peak / FullScale);
  return levels;
}
