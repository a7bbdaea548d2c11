// The sweep as the response measurement plays it: each step's tone where the plan puts it,
// without a break between steps, and silence after the last.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measure/StepResponse.h"
#include "measure/ToneFit.h"
#include "session/SweepPlayer.h"

using namespace session;
namespace {

constexpr uint32_t Rate = 48000;

TEST(SweepPlayer, PlaysEachStepsToneInItsFramesWithoutABreak) {
  const measure::SweepPlan plan{100, 10000, 2, 0.1};  // 100, 316, 1000, 3162, 10000 Hz
  SweepPlayer player(plan, Rate, -6);
  ASSERT_EQ(player.Steps(), 5u);
  // Rendered in pieces that do not fall on the steps' edges.
  std::vector<int16_t> frames;
  std::vector<int16_t> piece(2 * 777);
  while (frames.size() < 2 * std::size_t(Rate) * 6 / 10) {
    player.Render(piece);
    frames.insert(frames.end(), piece.begin(), piece.end());
  }
  EXPECT_TRUE(player.Finished());
  const std::vector<double> steps =
      measure::SweepFrequencies(plan.F1, plan.F2, plan.PointsPerDecade);
  for (std::size_t step = 0; step < steps.size(); ++step) {
    const measure::StepFrames span = measure::SweepStepFrames(plan, step, Rate);
    std::vector<double> a;
    for (int64_t n = span.Settled; n < span.Measured; ++n) a.push_back(frames[std::size_t(2 * n)]);
    const measure::ToneFit tone = measure::FitTone(a, steps[step] / Rate);
    EXPECT_NEAR(tone.Amplitude() / 32767, std::pow(10, -6 / 20.0), 1e-4) << steps[step];
    EXPECT_LT(tone.ResidualRms, 1.0) << steps[step];  // nothing but this step's tone
    const measure::ResponsePoint point =
        measure::MeasureResponse(measure::MeasuredFrames(frames, span), steps[step], Rate);
    ASSERT_TRUE(point.GainDb && point.PhaseDeg);
    EXPECT_NEAR(*point.GainDb, 0, 1e-9);
    EXPECT_NEAR(*point.PhaseDeg, 0, 1e-9);
  }
  // No jump anywhere: at 10 kHz a sine moves at most 2π · 10000 / 48000 of its peak a frame.
  const double steepest = 2 * std::numbers::pi * 10000 / Rate * 32767 * std::pow(10, -6 / 20.0);
  for (std::size_t i = 2; i < frames.size(); i += 2) {
    ASSERT_LE(std::abs(frames[i] - frames[i - 2]), steepest + 2) << i / 2;
  }
  // Past the last step and its fade, silence.
  const int64_t end = measure::SweepStepFrames(plan, steps.size() - 1, Rate).End + Rate / 100;
  for (std::size_t i = std::size_t(2 * end); i < frames.size(); ++i) ASSERT_EQ(frames[i], 0);
}

}  // namespace
