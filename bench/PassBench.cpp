#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

#include "measure/BufferAnalysis.h"

namespace {

int16_t Sine(double amplitude, double hertz, int32_t frame) {
  const double phase = 2 * std::numbers::pi * hertz * frame / 44100;
  return static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
}

// 1 kHz on A and 3 kHz on B at 44100 Hz, well above the crossing level.
std::array<int16_t, 2 * capture::FramesPerBuffer> SineBuffer() {
  std::array<int16_t, 2 * capture::FramesPerBuffer> samples{};
  for (int32_t frame = 0; frame < capture::FramesPerBuffer; ++frame) {
    samples[2 * frame] = Sine(8000, 1000, frame);
    samples[2 * frame + 1] = Sine(4000, 3000, frame);
  }
  return samples;
}

// Both channels on, AC, trigger on A: the busiest pass the panel allows.
void WholePass(benchmark::State& state) {
  const auto samples = SineBuffer();
  PanelSnapshot panel;
  panel.A.TriggerEnabled = panel.B.TriggerEnabled = true;
  panel.A.TriggerDown = true;
  panel.A.TrigLevelPosition = panel.B.TrigLevelPosition = 14400;
  const Calibration calibration;
  for (auto _ : state) {
    AnalysisResult result = AnalyseBuffer(samples, panel, calibration, 44100, '.');
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(WholePass);

}  // namespace
