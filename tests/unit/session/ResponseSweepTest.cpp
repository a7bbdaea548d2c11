// The response measurement as the window runs it: the sweep played, its return found in the
// capture, every step measured, and an early end that keeps what it has.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>

#include "measure/LevelSweep.h"
#include "measure/StepResponse.h"
#include "session/ResponseSweep.h"
#include "tests/support/ScriptedOutput.h"
#include "tests/unit/response/SweepSignal.h"

using namespace session;
namespace {

constexpr uint32_t Rate = 44100;
constexpr std::size_t Buffer = 4096;

// What lies between the output and input B, sample by sample in counts.
using Device = std::function<double(double)>;

Device Through(LowPass& filter) {
  return [&filter](double x) { return filter(x); };
}

// The wire from the output to the inputs: the card's latency in frames of faint noise, A the
// stimulus, B the stimulus through the device under test (a plain wire when there is none);
// the capture takes it a buffer at a time, as the pass's feed gives it.
class Loop {
 public:
  Loop(ScriptedOutputBackend& output, ResponseSweep& sweep, Device device, int64_t latency)
      : output_(output), sweep_(sweep), device_(std::move(device)) {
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
          // Full scale holds, as an input's converter does.
          wire_.push_back(int16_t(std::clamp(a + noise_(random_), -32768.0, 32767.0)));
          wire_.push_back(int16_t(std::lround(device_ ? device_(played[n + 1]) : played[n + 1])));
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
  ScriptedOutputBackend& output_;
  ResponseSweep& sweep_;
  Device device_;
  std::deque<int16_t> wire_;
  std::mt19937 random_{3};
  std::uniform_int_distribution<int> noise_{-3, 3};
};

TEST(ResponseSweep, MeasuresAKnownFilterFromItsReturnAndKeepsTheRecordingTheToolReads) {
  ScriptedOutputBackend output;
  int* pending = nullptr;
  ResponseSweep sweep([&pending] { ++*pending; });
  LowPass filter(1000, 0.707, Rate);
  Loop loop(output, sweep, Through(filter), 3000);
  pending = &loop.pending;
  const measure::SweepPlan plan{20, 20000, 10, ResponseSweep::AutoStepSeconds(20, Rate)};
  ASSERT_EQ(plan.StepSeconds, 0.3);
  ASSERT_FALSE(sweep.Start(output, 0, plan, -10, Rate));
  EXPECT_EQ(sweep.Status(), ResponseSweep::State::Waiting);
  loop.Run(200);
  ASSERT_EQ(sweep.Status(), ResponseSweep::State::Done) << sweep.Failure();
  ASSERT_EQ(sweep.Points().size(), 31u);
  for (const measure::ResponsePoint& point : sweep.Points()) {
    ASSERT_TRUE(point.GainDb && point.PhaseDeg) << point.FrequencyHz;
    if (point.FrequencyHz > 15000) continue;
    const std::complex<double> known = filter.Response(point.FrequencyHz);
    EXPECT_NEAR(*point.GainDb, GainDb(known), 0.1) << point.FrequencyHz;
    EXPECT_NEAR(*point.PhaseDeg, PhaseDeg(known), 1.0) << point.FrequencyHz;
  }
  const std::vector<double> drops = measure::GainDropFrequencies(sweep.Points(), 3.0);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_NEAR(drops[0], 1000, 10);
  // The recording is the sweep from its start: measured as the tool measures a file, the same.
  EXPECT_EQ(int64_t(sweep.Recording().size() / 2), measure::SweepStepFrames(plan, 30, Rate).End);
  const std::vector<measure::ResponsePoint> again =
      measure::MeasureSweep(sweep.Recording(), plan, Rate);
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].GainDb, sweep.Points()[i].GainDb);
    EXPECT_EQ(again[i].PhaseDeg, sweep.Points()[i].PhaseDeg);
    EXPECT_EQ(again[i].ThdnB, sweep.Points()[i].ThdnB);
  }
}

TEST(ResponseSweep, AnEarlyEndKeepsTheFiguresSoFarAndSaysWhy) {
  ScriptedOutputBackend output;
  int* pending = nullptr;
  ResponseSweep sweep([&pending] { ++*pending; });
  Loop loop(output, sweep, nullptr, 500);
  pending = &loop.pending;
  const measure::SweepPlan plan{20, 20000, 10, 0.3};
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
  ScriptedOutputBackend output;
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

// A soft clipper, y = u - u³/4 in full-scale units: a sine of peak X comes out as
// (X - 3X³/16) at its own frequency and X³/16 at three times it, so that its THD is
// X² / (16 - 3X²) and its gain 1 - 3X²/16, nothing else.
double SoftClip(double counts) {
  const double u = counts / 32767;
  return 32767 * (u - u * u * u / 4);
}

TEST(ResponseSweep, ALevelSweepFindsWhereASoftClipperDistorts) {
  ScriptedOutputBackend output;
  int* pending = nullptr;
  ResponseSweep sweep([&pending] { ++*pending; });
  Loop loop(output, sweep, SoftClip, 2000);
  pending = &loop.pending;
  const measure::LevelSweepPlan plan{1000, -40, 0, 2, ResponseSweep::AutoStepSeconds(1000, Rate)};
  ASSERT_FALSE(sweep.Start(output, 0, plan, Rate));
  loop.Run(200);
  ASSERT_EQ(sweep.Status(), ResponseSweep::State::Done) << sweep.Failure();
  const std::vector<double> levels = measure::SweepLevels(plan.L1Dbfs, plan.L2Dbfs, plan.StepDb);
  ASSERT_EQ(levels.size(), 21u);
  ASSERT_EQ(sweep.Points().size(), levels.size());
  for (std::size_t step = 0; step < levels.size(); ++step) {
    const measure::ResponsePoint& point = sweep.Points()[step];
    EXPECT_EQ(sweep.Tones()[step].LevelDbfs, levels[step]);
    EXPECT_EQ(point.FrequencyHz, 1000);
    ASSERT_TRUE(point.GainDb && point.ThdB && point.ThdnB) << levels[step];
    const double x = std::pow(10, levels[step] / 20);
    const double thd = x * x / (16 - 3 * x * x);
    // Below some -20 dBFS the third harmonic sinks under the harmonics of the counts'
    // rounding, 0.03 % at most.
    if (levels[step] >= -20) {
      EXPECT_NEAR(*point.ThdB, thd, 0.01 * thd + 5e-5) << levels[step];
    } else {
      EXPECT_LT(*point.ThdB, thd + 3e-4) << levels[step];
    }
    EXPECT_GE(*point.ThdnB, 0.999 * *point.ThdB) << levels[step];
    EXPECT_NEAR(*point.GainDb, 20 * std::log10(1 - 3 * x * x / 16), 0.005) << levels[step];
  }
  EXPECT_NEAR(*sweep.Points().back().ThdnB, 1.0 / 13, 0.001);  // 7.7 % at full scale
  // 1 % where x² = 16 / 103: at -8.09 dBFS.
  const std::optional<double> onePercent = measure::DistortionLevel(levels, sweep.Points(), 0.01);
  ASSERT_TRUE(onePercent);
  EXPECT_NEAR(*onePercent, 10 * std::log10(16.0 / 103), 0.1);
  // The recording measured as a file is, the same figures.
  const std::vector<measure::ResponsePoint> again =
      measure::MeasureLevelSweep(sweep.Recording(), plan, Rate);
  ASSERT_EQ(again.size(), levels.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].ThdB, sweep.Points()[i].ThdB);
    EXPECT_EQ(again[i].ThdnB, sweep.Points()[i].ThdnB);
  }
}

TEST(ResponseSweep, ALevelSweepOutsideWhatCanBeMeasuredIsRefused) {
  ScriptedOutputBackend output;
  ResponseSweep sweep([] {});
  const struct {
    measure::LevelSweepPlan plan;
    const char* why;
  } cases[] = {
      {{1000, -70, 0, 2, 0.2}, "start at -60 dBFS or above"},
      {{1000, -40, 3, 2, 0.2}, "to at most 0 dBFS"},
      {{1000, 0, -40, 2, 0.2}, "run upwards"},
      {{1000, -40, 0, 0, 0.2}, "run upwards"},
      {{30000, -40, 0, 2, 0.2}, "below half the sample rate (22050 Hz)"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> why = sweep.Start(output, 0, c.plan, Rate);
    ASSERT_TRUE(why) << c.why;
    EXPECT_NE(why->find(c.why), std::string::npos) << *why;
    EXPECT_FALSE(sweep.Running());
  }
}

TEST(ResponseSweep, TheStepIsLongEnoughForABufferAndFourPeriods) {
  EXPECT_DOUBLE_EQ(ResponseSweep::AutoStepSeconds(20, 44100), 0.3);   // four periods of 20 Hz
  EXPECT_DOUBLE_EQ(ResponseSweep::AutoStepSeconds(1000, 44100), 0.14);  // a buffer of 93 ms
  EXPECT_DOUBLE_EQ(ResponseSweep::AutoStepSeconds(1000, 2000), 2.98);   // a buffer of 2.05 s
}

}  // namespace
