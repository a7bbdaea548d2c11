/*
 * Converts between stored period numbers and table indexes, and turns a capture time into a count
 * of CSV lines.
 */
#include "record/SamplingPeriod.h"

#include <algorithm>

namespace record {

namespace {
constexpr int OneSecondEntry = 2;
constexpr int FifteenMinutesEntry = 6;
}  // namespace

int SamplingPeriodFromStored(int stored) {
  if (stored <= 0) return OneSecondEntry;
  if (stored > static_cast<int>(SamplingPeriods.size())) return FifteenMinutesEntry;
  return stored - 1;
}

int SamplingPeriodToStored(int index) { return index + 1; }

uint32_t PlannedSamples(uint32_t captureSeconds, uint32_t intervalMs) {
  // 1 s at 15000 ms divides to 0 and is raised to 1; intervalMs must not be 0.
  const uint64_t samples = uint64_t{captureSeconds} * 1000 / intervalMs;
  return static_cast<uint32_t>(std::clamp<uint64_t>(samples, 1, UINT32_MAX));
}

}  // namespace record
