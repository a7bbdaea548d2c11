// The response measurement as the window runs it: the sweep played, its return found in the
// capture, every step measured, and an early end that keeps what it has.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "measure/StepResponse.h"
#include "session/ResponseSweep.h"
#include "tests/support/ScriptedOutput.h"
#include "tests/unit/response/SweepSignal.h"

namespace session {
namespace {

constexpr uint32_t Rate = 44100;
constexpr std::size_t Buffer = 4096;

// The wire from the output to the inputs: the card's latency in frames of faint noise, A the
// stimulus, B the stimulus through the device under test; the capture takes it a buffer at a
// time, as the pass's feed gives it.
class Loop {
 public:
  Loop(waveout::ScriptedOutputBackend& output, ResponseSweep& sweep, LowPass* filter,
       int64_t latency)
      : output_(output), sweep_(sweep), filter_(filter) {
    for (int64_t n = 0; n < latency; ++n) {
      wire_.push_back(int16_t(noise_(random_)));
      wire_.push_back(int16_t(noise_(random_)));
    }
  }

  // One buffer's worth of time: the output plays it, the capture takes one buffer.
  void Run(int buffers, bool aSilent = false) {
    for (int i = 0; i < buffers && sweep_.Running(); ++i) {
      if (output_.Opened() != nullptr) {
        const std::vector<int16_t> played = output_.Opened()->Play(Buffer);
        for (std::size_t n = 0; n < played.size(); n += 2) {
          const double a = aSilent ? 0 : played[n];
          wire_.push_back(int16_t(a + noise_(random_)));
          wire_.push_back(int16_t(std::lround(filter_ ? (*filter_)(played[n + 1]) : played[n + 1])));
        }
        for (; pending > 0; --pending) sweep_.OutputBufferDone();
      }
      std::vector<int16_t> captured(wire_.begin(), wire_.begin() + 2 * Buffer);
      wire_.erase(wire_.begin(), wire_.begin() + 2 * Buffer);
      sweep_.Captured(captured, Rate);
    }
  }

  int pending = 0;

 private:
  waveout::ScriptedOutputBackend& output_;
  ResponseSweep& sweep_;
  LowPass* filter_;
  std::deque<int16_t> wire_;
  std::mt19937 random_{3};
  std::uniform_int_distribution<int> noise_{-3, 3};
};

TEST(ResponseSweep, MeasuresAKnownFilterFromItsReturnAndKeepsTheRecordingTheToolReads) {
  waveout::ScriptedOutputBackend output;
  int* pending = nullptr;
  ResponseSweep sweep([&pending] { ++*pending; });
  LowPass filter(1000, 0.707, Rate);
  Loop loop(output, sweep, &filter, 3000);
  pending = &loop.pending;
  const SweepPlan plan{20, 20000, 10, ResponseSweep::AutoStepSeconds(20, Rate)};
  ASSERT_EQ(plan.StepSeconds, 0.3);
  ASSERT_FALSE(sweep.Start(output, 0, plan, -10, Rate));
  EXPECT_EQ(sweep.Status(), ResponseSweep::State::Waiting);
  loop.Run(200);
  ASSERT_EQ(sweep.Status(), ResponseSweep::State::Done) << sweep.Failure();
  ASSERT_EQ(sweep.Points().size(), 31u);
  for (const ResponsePoint& point : sweep.Points()) {
    ASSERT_TRUE(point.GainDb && point.PhaseDeg) << point.FrequencyHz;
    if (point.FrequencyHz > 15000) continue;
    const std::complex<double> known = filter.Response(point.FrequencyHz);
    EXPECT_NEAR(*point.GainDb, GainDb(known), 0.1) << point.FrequencyHz;
    EXPECT_NEAR(*point.PhaseDeg, PhaseDeg(known), 1.0) << point.FrequencyHz;
  }
  const std::vector<double> drops = GainDropFrequencies(sweep.Points(), 3.0);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_NEAR(drops[0], 1000, 10);
  // The recording is the sweep from its start: measured as the tool measures a file, the same.
  EXPECT_EQ(int64_t(sweep.Recording().size() / 2), SweepStepFrames(plan, 30, Rate).End);
  const std::vector<ResponsePoint> again = MeasureSweep(sweep.Recording(), plan, Rate);
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].GainDb, sweep.Points()[i].GainDb);
    EXPECT_EQ(again[i].PhaseDeg, sweep.Points()[i].PhaseDeg);
    EXPECT_EQ(again[i].ThdnB, sweep.Points()[i].ThdnB);
  }
}

TEST(ResponseSweep, AnEarlyEndKeepsTheFiguresSoFarAndSaysWhy) {
  waveout::ScriptedOutputBackend output;
  int* pending = nullptr;
  ResponseSweep sweep([&pending] { ++*pending; });
  Loop loop(output, sweep, nullptr, 500);
  pending = &loop.pending;
  const SweepPlan plan{20, 20000, 10, 0.3};
  ASSERT_FALSE(sweep.Start(output, 0, plan, -10, Rate));
  loop.Run(40);  // some 3.7 s: about a dozen steps
  const std::size_t measured = sweep.Points().size();
  ASSERT_GT(measured, 5u);
  output.Opened()->Fail("Connection terminated");
  loop.Run(1);
  EXPECT_EQ(sweep.Status(), ResponseSweep::State::Failed);
  EXPECT_EQ(sweep.Failure(), "The output stopped working: Connection terminated");
  EXPECT_GE(sweep.Points().size(), measured);
  EXPECT_FALSE(sweep.Recording().empty());
}

TEST(ResponseSweep, ASweepThatNeverComesBackOrATimeBaseThatChangesEndsIt) {
  waveout::ScriptedOutputBackend output;
  int* pending = nullptr;
  ResponseSweep sweep([&pending] { ++*pending; });
  Loop silent(output, sweep, nullptr, 0);
  pending = &silent.pending;
  ASSERT_FALSE(sweep.Start(output, 0, {100, 1000, 3, 0.2}, -10, Rate));
  silent.Run(100, true);
  EXPECT_EQ(sweep.Status(), ResponseSweep::State::Failed);
  EXPECT_NE(sweep.Failure().find("did not come back on channel A"), std::string::npos);

  ASSERT_FALSE(sweep.Start(output, 0, {100, 1000, 3, 0.2}, -10, Rate));
  sweep.Captured(std::vector<int16_t>(2 * Buffer, 0), 16000);
  EXPECT_EQ(sweep.Failure(), "The time base changed during the sweep");

  // Beyond half the rate nothing is played.
  EXPECT_TRUE(sweep.Start(output, 0, {100, 9000, 3, 0.2}, -10, 16000));
}

TEST(ResponseSweep, TheStepIsLongEnoughForABufferAndFourPeriods) {
  EXPECT_DOUBLE_EQ(ResponseSweep::AutoStepSeconds(20, 44100), 0.3);   // four periods of 20 Hz
  EXPECT_DOUBLE_EQ(ResponseSweep::AutoStepSeconds(1000, 44100), 0.14);  // a buffer of 93 ms
  EXPECT_DOUBLE_EQ(ResponseSweep::AutoStepSeconds(1000, 2000), 2.98);   // a buffer of 2.05 s
}

}  // namespace
}  // namespace session
