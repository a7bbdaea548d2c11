/*
 * Checks that a period's place in the table survives the settings and that a recording's length
 * turns into a sample count of at least one. Stored numbers count from 1, so 3 selects the entry
 * at index 2.
 */
#include "record/SamplingPeriod.h"

#include <gtest/gtest.h>

using namespace record;
namespace {

TEST(SamplingPeriod, EveryEntryComesBackFromTheSettings) {
  for (int index = 0; index < static_cast<int>(SamplingPeriods.size()); ++index) {
    EXPECT_EQ(SamplingPeriodFromStored(SamplingPeriodToStored(index)), index)
        << SamplingPeriods[index].caption;
  }
}

TEST(SamplingPeriod, StoredNumbersSelectTheirEntry) {
  struct Case {
    int stored;
    const char* caption;
  } cases[] = {
      {1, "1/4 s"},   {3, "1 s"},        {7, "15 min."}, {8, "1 h."},
      {9, "15 min."}, {1000, "15 min."}, {0, "1 s"},     {-5, "1 s"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(SamplingPeriods[SamplingPeriodFromStored(c.stored)].caption, c.caption)
        << c.stored;
  }
}

TEST(PlannedSamples, CountsWholePeriodsAndAtLeastOne) {
  struct Case {
    uint32_t seconds;
    int period;
    uint32_t samples;
  } cases[] = {
      {60, 0, 240}, {1, 1, 2}, {20, 3, 1},       {30, 3, 2},
      {10, 3, 1},   {1, 7, 1}, {599940, 7, 166}, {599940, 0, 2399760},
  };
  // Only whole periods count: 599940 s hold 166.65 hours and give 166, while 1 s at index 7 holds
  // none and still gives 1.
  for (const Case& c : cases) {
    EXPECT_EQ(PlannedSamples(c.seconds, SamplingPeriods[c.period].intervalMs), c.samples)
        << c.seconds << " s at " << SamplingPeriods[c.period].caption;
  }
}

}  // namespace
