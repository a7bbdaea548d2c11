#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "measure/BufferAnalysis.h"
#include "measure/BufferPass.h"

// Every heap allocation of the process, counted so that a pass can show it makes none.
std::atomic<uint64_t> Allocations{0};

void* operator new(std::size_t size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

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
PanelSnapshot BusiestPanel() {
  PanelSnapshot panel;
  panel.A.TriggerEnabled = panel.B.TriggerEnabled = true;
  panel.A.TriggerDown = true;
  panel.A.TrigLevelPosition = panel.B.TrigLevelPosition = 14400;
  return panel;
}

// The analysis alone: sums, crossings, trigger, values and the four texts.
void Analysis(benchmark::State& state) {
  const auto samples = SineBuffer();
  const PanelSnapshot panel = BusiestPanel();
  const Calibration calibration;
  for (auto _ : state) {
    AnalysisResult result = AnalyseBuffer(samples, panel, calibration, 44100, '.');
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(Analysis);

// The floor the analysis is measured against: one loop over the same frames that only sums the
// magnitudes and counts the rising crossings of 1000, on both channels.
void BareLoop(benchmark::State& state) {
  auto samples = SineBuffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(samples);  // read afresh each time, as the analysis reads its buffer
    for (int32_t channel = 0; channel < 2; ++channel) {
      int64_t sum = std::abs(samples[channel]);
      int32_t crossings = 0;
      for (int32_t i = 2 + channel; i < 2 * capture::FramesPerBuffer; i += 2) {
        sum += std::abs(samples[i]);
        crossings += samples[i] >= 1000 && samples[i - 2] < 1000;
      }
      benchmark::DoNotOptimize(sum);
      benchmark::DoNotOptimize(crossings);
    }
  }
}
BENCHMARK(BareLoop);

// One whole pass as the window runs it: the reset of the picture from the graticule copy, the
// analysis, both traces of 513 frames and the four texts.
void WholePassWithReset(benchmark::State& state) {
  const auto samples = SineBuffer();
  const PanelSnapshot panel = BusiestPanel();
  const Calibration calibration;
  const TraceControls traces;
  Canvas graticule;
  Canvas picture;
  const uint64_t allocationsBefore = Allocations.load();
  for (auto _ : state) {
    const AnalysisResult result =
        BufferPass(samples, panel, traces, calibration, 44100, '.', picture, graticule);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(picture.Image().constBits());
  }
  state.counters["allocations_per_pass"] = benchmark::Counter(
      double(Allocations.load() - allocationsBefore) / double(state.iterations()));
}
BENCHMARK(WholePassWithReset);

}  // namespace
