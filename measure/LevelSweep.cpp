/*
 * Lays out the levels of a stepped tone, measures each step in the recording and finds where
 * distortion crosses a ratio. MeasureLevelSweep takes its step count from SweepLevels, so its
 * points pair by index with those levels, and DistortionLevel relies on that pairing.
 */
#include "measure/LevelSweep.h"

#include <algorithm>
#include <cmath>

namespace measure {

std::vector<double> SweepLevels(double l1Dbfs, double l2Dbfs, double stepDb) {
  std::vector<double> levels;
  if (!(stepDb > 0.0) || !(l2Dbfs >= l1Dbfs)) return levels;
  // The small allowance keeps the last step: 0.3 / 0.1 comes out just below 3 in binary and would
  // floor to 2.
  const double lastStep = std::floor((l2Dbfs - l1Dbfs) / stepDb + 1e-9);
  for (int64_t k = 0; k <= static_cast<int64_t>(lastStep); ++k) {
    levels.push_back(l1Dbfs + static_cast<double>(k) * stepDb);
  }
  return levels;
}

std::vector<ResponsePoint> MeasureLevelSweep(std::span<const int16_t> recording,
                                             const LevelSweepPlan& plan, uint32_t sampleRate) {
  const std::size_t steps = SweepLevels(plan.L1Dbfs, plan.L2Dbfs, plan.StepDb).size();
  std::vector<ResponsePoint> points;
  for (std::size_t step = 0; step < steps; ++step) {
    points.push_back(MeasureResponse(
        MeasuredFrames(recording, SweepStepFrames(plan.Timing(), step, sampleRate)),
        plan.FrequencyHz, sampleRate));
  }
  UnwrapPhases(points);
  return points;
}

std::optional<double> DistortionLevel(std::span<const double> levelsDbfs,
                                      std::span<const ResponsePoint> points, double ratio) {
  std::optional<std::size_t> below;
  for (std::size_t step = 0; step < std::min(levelsDbfs.size(), points.size()); ++step) {
    const std::optional<double> thdn = points[step].ThdnB;
    if (!thdn || !(*thdn > 0.0)) continue;
    if (*thdn < ratio) {
      // Keeps the latest step under the ratio, so the line starts right before the crossing.
      below = step;
      continue;
    }
    if (!below) continue;  // the noise's share at the lowest levels
    const double from = std::log(*points[*below].ThdnB);
    // With a ratio of 0.01 between 0.001 and 0.1 the share is 0.5, so steps at -10 and -9 dB give
    // -9.5.
    const double share = (std::log(ratio) - from) / (std::log(*thdn) - from);
    return levelsDbfs[*below] + share * (levelsDbfs[step] - levelsDbfs[*below]);
  }
  return std::nullopt;
}

}  // namespace measure
