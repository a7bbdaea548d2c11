// The generator's sweep played into a private sound server's null sink and captured from its
// monitor: a loopback whose response is flat, as the response measurement reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "PulseServer.h"
#include "measure/StepResponse.h"
#include "measure/ToneFit.h"
#include "platform/wavein/pulse/PulseBackend.h"
#include "platform/waveout/pulse/PulseOutput.h"
#include "session/SweepPlayer.h"
#include "tests/unit/pulse/Collector.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t Rate = 44100;  // the server's own, so that neither side converts

template <typename Backend>
std::optional<unsigned> Named(Backend& backend, const std::string& name) {
  for (unsigned i = 0; i < backend.DeviceCount(); ++i) {
    if (backend.DeviceName(i) == name) return i;
  }
  return std::nullopt;
}

TEST(Loopback, ASweepThroughTheServerIsFlatInGainAndPhase) {
  PulseServer server;
  if (server.Missing()) GTEST_SKIP() << "no sound server is installed: " << server.Failure();
  ASSERT_TRUE(server.Running()) << server.Failure();
  waveout::PulseOutputBackend outputs;
  wavein::PulseBackend inputs;
  const std::optional<unsigned> sink = Named(outputs, "Kalvinta Output");
  const std::optional<unsigned> monitor = Named(inputs, PulseServer::MonitorDescription);
  ASSERT_TRUE(sink && monitor);

  const measure::SweepPlan plan{20, 20000, 5, 0.25};
  session::SweepPlayer player(plan, Rate, -10);
  const int64_t sweepFrames = measure::SweepStepFrames(plan, player.Steps() - 1, Rate).End;
  std::vector<int16_t> stimulus(std::size_t(2 * (sweepFrames + Rate / 10)));
  player.Render(stimulus);

  Collector collector(8, 4096);
  std::unique_ptr<wavein::WaveInDevice> capture;
  ASSERT_EQ(inputs.Open(*monitor, {1, 2, Rate, 4 * Rate, 4, 16, 0}, collector.Notify(), capture),
            wavein::WaveInResult::Ok);
  collector.Begin(*capture);
  ASSERT_EQ(capture->Start(), wavein::WaveInResult::Ok);

  std::unique_ptr<waveout::WaveOutDevice> output;
  ASSERT_EQ(outputs.Open(*sink, {2, Rate}, [] {}, output), waveout::WaveOutResult::Ok);
  std::deque<waveout::PlayBuffer> buffers;
  for (std::size_t at = 0; at < stimulus.size(); at += 2 * 4096) {
    buffers.emplace_back();
    buffers.back().Frames = stimulus.data() + at;
    buffers.back().FrameCount = uint32_t(std::min<std::size_t>(4096, (stimulus.size() - at) / 2));
    ASSERT_EQ(output->Write(buffers.back()), waveout::WaveOutResult::Ok);
  }
  ASSERT_EQ(output->Start(), waveout::WaveOutResult::Ok);

  // Until the whole sweep has come back, however late the sink started.
  std::optional<int64_t> onset;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  std::vector<int16_t> captured;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    captured = collector.Samples();
    onset = measure::SweepOnset(captured, 8);
    if (onset && int64_t(captured.size() / 2) >= *onset + sweepFrames) break;
  }
  ASSERT_TRUE(onset) << "the sweep never came back";
  ASSERT_GE(int64_t(captured.size() / 2), *onset + sweepFrames);
  // Past the sweep the queue ran dry: the stream goes on in silence, counted.
  EXPECT_GT(output->UnderrunFrames(), 0u);
  output.reset();
  collector.Stop();
  capture.reset();

  const std::span<const int16_t> sweep = std::span(captured).subspan(std::size_t(2 * *onset));
  const std::vector<double> steps =
      measure::SweepFrequencies(plan.F1, plan.F2, plan.PointsPerDecade);
  std::vector<measure::ResponsePoint> points;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    const std::span<const int16_t> settled =
        measure::MeasuredFrames(sweep, measure::SweepStepFrames(plan, step, Rate));
    points.push_back(measure::MeasureResponse(settled, steps[step], Rate));
    // The step's own tone at the level played and nothing of its neighbours: the steps are
    // where the plan puts them.
    std::vector<double> a;
    for (std::size_t i = 0; i < settled.size(); i += 2) a.push_back(settled[i]);
    const measure::ToneFit tone = measure::FitTone(a, steps[step] / Rate);
    EXPECT_NEAR(20 * std::log10(tone.Amplitude() / 32767), -10, 0.05) << steps[step];
    EXPECT_LT(tone.ResidualRms, 0.01 * tone.Amplitude()) << steps[step];
  }
  measure::UnwrapPhases(points);
  for (const measure::ResponsePoint& point : points) {
    ASSERT_TRUE(point.GainDb && point.PhaseDeg) << point.FrequencyHz;
    EXPECT_NEAR(*point.GainDb, 0, 0.05) << point.FrequencyHz;
    EXPECT_NEAR(*point.PhaseDeg, 0, 0.5) << point.FrequencyHz;
  }
}

}  // namespace

