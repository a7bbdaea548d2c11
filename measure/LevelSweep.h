#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "measure/StepResponse.h"

namespace measure {

// A level sweep at one frequency: the tone stepped up from one level to another, to find where
// the device under test starts to distort (an amplifier that clips). Its steps follow each
// other in time as a frequency sweep's do, each measured by the same functions.
struct LevelSweepPlan {
  double FrequencyHz = 0.0;
  double L1Dbfs = 0.0;
  double L2Dbfs = 0.0;
  double StepDb = 0.0;
  double StepSeconds = 0.0;

  // The steps' times, as a frequency sweep of the same step length has them.
  SweepPlan Timing() const { return {FrequencyHz, FrequencyHz, 1, StepSeconds}; }
};

// Step k (from 0) at l1 + k · stepDb, every step up to l2 inclusive (l2 itself counts when it
// falls on a step to within rounding). Nothing unless l1 ≤ l2 and the step is positive.
std::vector<double> SweepLevels(double l1Dbfs, double l2Dbfs, double stepDb);

// Every step of a level sweep measured in its recording, at the sweep's frequency; a step that
// the recording does not hold is empty.
std::vector<ResponsePoint> MeasureLevelSweep(std::span<const int16_t> recording,
                                             const LevelSweepPlan& plan, uint32_t sampleRate);

// Where B's THD+N first rises past ratio along a level sweep: the level on a straight line
// between the two steps around it, in dB and in the logarithm of THD+N, as where the device
// under test starts to clip (1 % for an amplifier's rated power, say). The lowest steps, whose
// THD+N may be the noise's, count only once one has been below the ratio; steps without a THD+N
// are passed over. Empty when no step rises past it.
std::optional<double> DistortionLevel(std::span<const double> levelsDbfs,
                                      std::span<const ResponsePoint> points, double ratio);

}  // namespace measure
