#include "platform/wavein/RealTimePace.h"

#include <gtest/gtest.h>

using namespace wavein;
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// At 1000 frames a second: a burst of five seconds of frames at once is allowed, and beyond it
// one and a half times real time; every Restart begins the count anew.
TEST(RealTimePace, AllowsABurstAndOneAndAHalfTimesRealTimeBeyondIt) {
  const auto t0 = RealTimePace::Clock::time_point{} + seconds(50);
  RealTimePace pace(1000);
  pace.Restart(t0);
  EXPECT_FALSE(pace.TooFast(5000, t0)) << "the burst";
  EXPECT_TRUE(pace.TooFast(1, t0));

  pace.Restart(t0);
  EXPECT_FALSE(pace.TooFast(1000, t0 + seconds(1)));
  EXPECT_FALSE(pace.TooFast(19000, t0 + seconds(10))) << "15000 in time, 5000 in a burst";
  EXPECT_TRUE(pace.TooFast(1, t0 + seconds(10)));

  pace.Restart(t0 + seconds(20));
  EXPECT_FALSE(pace.TooFast(3000, t0 + seconds(20) + milliseconds(500)));
  // Real time goes on for ever: a source at its own rate is never too fast.
  RealTimePace steady(1000);
  steady.Restart(t0);
  bool tooFast = false;
  for (int s = 1; s <= 3600; ++s) tooFast = tooFast || steady.TooFast(1000, t0 + seconds(s));
  EXPECT_FALSE(tooFast);
}

}  // namespace
