#include <gtest/gtest.h>

#include <climits>

#include "platform/mixer/Mixer.h"
#include "platform/mixer/VolumeScale.h"

using namespace mixer;
namespace {

struct Range {
  long min, max;
};

TEST(VolumeScale, ScalesToTheElementsRangeRoundingToTheNearestStep) {
  struct Case {
    int32_t volume;
    Range range;
    long element;
  };
  for (const Case& c : {
           Case{0, {0, 65536}, 0},                 // a sound server's range
           Case{FullVolume, {0, 65536}, 65536},
           Case{32768, {0, 65536}, 32769},
           Case{0, {0, 31}, 0},                    // a codec's five bits
           Case{32767, {0, 31}, 15},
           Case{32768, {0, 31}, 16},
           Case{FullVolume, {0, 31}, 31},
           Case{0, {-9999, 0}, -9999},             // a range below zero
           Case{32768, {-9999, 0}, -4999},
           Case{FullVolume, {-9999, 0}, 0},
           Case{0, {5, 5}, 5},                     // a control that cannot move
           Case{FullVolume, {5, 5}, 5},
           Case{0, {LONG_MIN, LONG_MAX}, LONG_MIN},  // no overflow at the ends of long
           Case{FullVolume, {LONG_MIN, LONG_MAX}, LONG_MAX},
       }) {
    EXPECT_EQ(ToElementVolume(c.volume, c.range.min, c.range.max), c.element)
        << c.volume << " in " << c.range.min << ".." << c.range.max;
  }
}

TEST(VolumeScale, ReadsElementValuesBackClampedIntoTheRange) {
  struct Case {
    long element;
    Range range;
    int32_t volume;
  };
  for (const Case& c : {
           Case{65536, {0, 65536}, FullVolume},
           Case{32768, {0, 65536}, 32768},
           Case{70000, {0, 65536}, FullVolume},  // reported above its own maximum
           Case{-5, {0, 31}, 0},
           Case{16, {0, 31}, 33825},
           Case{-9999, {-9999, 0}, 0},
           Case{5, {5, 5}, FullVolume},  // what cannot be turned down is full
           Case{LONG_MAX, {LONG_MIN, LONG_MAX}, FullVolume},
           Case{LONG_MIN, {LONG_MIN, LONG_MAX}, 0},
       }) {
    EXPECT_EQ(FromElementVolume(c.element, c.range.min, c.range.max), c.volume)
        << c.element << " in " << c.range.min << ".." << c.range.max;
  }
}

TEST(VolumeScale, EveryStepSurvivesTheRoundTrip) {
  // Finer than a volume step: every volume comes back as it was set.
  for (int32_t volume = 0; volume <= FullVolume; ++volume) {
    ASSERT_EQ(FromElementVolume(ToElementVolume(volume, 0, 65536), 0, 65536), volume);
  }
  // Coarser: every element value read comes back when written again.
  for (long element = -9999; element <= 0; ++element) {
    ASSERT_EQ(ToElementVolume(FromElementVolume(element, -9999, 0), -9999, 0), element);
  }
}

}  // namespace
