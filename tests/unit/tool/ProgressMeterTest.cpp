/*
 * Feeds the progress meter invented times, counted in milliseconds from a fixed start, so its
 * output depends on no real clock and no waiting. A test builds the meter on a string stream,
 * calls Update with rising counts and times, then Finish, and checks the collected text. A
 * terminal or a log, a known or an unknown length decide the form of that text.
 */
#include "tools/ProgressMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using std::chrono::milliseconds;
const tools::ProgressMeter::Clock::time_point Start{};

// The last update comes at 9 * 100 = 900 ms, within the silent first second, and Finish adds
// nothing either.
TEST(ProgressMeter, AQuickRunShowsNothing) {
  for (bool terminal : {false, true}) {
    std::ostringstream err;
    tools::ProgressMeter meter(err, 100, terminal, Start);
    for (uint64_t done = 1; done <= 100; ++done) {
      meter.Update(done, 0, Start + milliseconds(9 * done));
    }
    meter.Finish();
    EXPECT_EQ(err.str(), "") << terminal;
  }
}

TEST(ProgressMeter, ALogGetsALineAtEachTenthAfterTheFirstSecond) {
  std::ostringstream err;
  tools::ProgressMeter meter(err, 200, false, Start);
  // One second is reached at buffer 50, which is 25% and is shown as the tenth below it, 20%; the
  // next line follows at 60 buffers, 30%.
  for (uint64_t done = 1; done <= 200; ++done) {
    meter.Update(done, 0, Start + milliseconds(20 * done));
  }
  meter.Finish();
  EXPECT_EQ(err.str(),
            "kalvinta-measure: 20% (50 of 200 buffers)\n"
            "kalvinta-measure: 30% (60 of 200 buffers)\n"
            "kalvinta-measure: 40% (80 of 200 buffers)\n"
            "kalvinta-measure: 50% (100 of 200 buffers)\n"
            "kalvinta-measure: 60% (120 of 200 buffers)\n"
            "kalvinta-measure: 70% (140 of 200 buffers)\n"
            "kalvinta-measure: 80% (160 of 200 buffers)\n"
            "kalvinta-measure: 90% (180 of 200 buffers)\n"
            "kalvinta-measure: 100% (200 of 200 buffers)\n");
}

TEST(ProgressMeter, ATerminalGetsABarRedrawnInPlace) {
  std::ostringstream err;
  tools::ProgressMeter meter(err, 4, true, Start);
  meter.Update(1, 0, Start + milliseconds(1000));
  meter.Update(2, 0, Start + milliseconds(1050));  // too soon after the last drawing
  meter.Update(3, 0, Start + milliseconds(1100));
  // Completes the bar to 4 of 4, although the last update said 3.
  meter.Finish();
  const auto bar = [](int filled) {
    return "\r[" + std::string(filled, '#') + std::string(40 - filled, ' ') + "] ";
  };
  EXPECT_EQ(err.str(), bar(10) + "25% (1 of 4 buffers)" + bar(30) + "75% (3 of 4 buffers)" +
                           bar(40) + "100% (4 of 4 buffers)\n");
}

// A stream of unknown length: the bytes read so far, redrawn on a terminal, every ten seconds
// in a log, and the last figures at the end.
TEST(ProgressMeter, AStreamShowsTheBytesRead) {
  const auto run = [](bool terminal) {
    std::ostringstream err;
    tools::ProgressMeter meter(err, std::nullopt, terminal, Start);
    for (uint64_t done = 1; done <= 250; ++done) {
      // Buffer 10 ends the first second with 163840 bytes, 0.156 MiB, shown as 0.2. Ten seconds
      // are 100 updates, hence the lines at 110 and 210.
      meter.Update(done, done * 16384, Start + milliseconds(100 * done));
    }
    meter.Finish();
    return err.str();
  };
  EXPECT_EQ(run(false),
            "kalvinta-measure: 0.2 MiB read (10 buffers)\n"
            "kalvinta-measure: 1.7 MiB read (110 buffers)\n"
            "kalvinta-measure: 3.3 MiB read (210 buffers)\n"
            "kalvinta-measure: 3.9 MiB read (250 buffers)\n");
  const std::string bar = run(true);
  EXPECT_EQ(bar.substr(0, 26), "\r0.2 MiB read (10 buffers)");
  // Updates 10 to 250 draw 241 times, and Finish once more.
  EXPECT_EQ(std::count(bar.begin(), bar.end(), '\r'), 242);
  EXPECT_TRUE(bar.ends_with("\r3.9 MiB read (250 buffers)\n")) << bar;
}

}  // namespace
