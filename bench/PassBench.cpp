#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "measure/BufferAnalysis.h"
#include "scope/BufferPass.h"
#include "scope/TraceDrawing.h"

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
std::array<int16_t, 2 * audio::FramesPerBuffer> SineBuffer() {
  std::array<int16_t, 2 * audio::FramesPerBuffer> samples{};
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    samples[2 * frame] = Sine(8000, 1000, frame);
    samples[2 * frame + 1] = Sine(4000, 3000, frame);
  }
  return samples;
}

// Both channels on, AC, trigger on A: the busiest pass the panel allows.
measure::PanelSnapshot BusiestPanel() {
  measure::PanelSnapshot panel;
  panel.A.TriggerEnabled = panel.B.TriggerEnabled = true;
  panel.A.TriggerDown = true;
  panel.A.TrigLevelPosition = panel.B.TrigLevelPosition = 14400;
  return panel;
}

// The analysis alone: sums, crossings, trigger, values and the four texts.
void Analysis(benchmark::State& state) {
  const auto samples = SineBuffer();
  const measure::PanelSnapshot panel = BusiestPanel();
  const measure::Calibration calibration;
  for (auto _ : state) {
    measure::AnalysisResult result =
        measure::AnalyseBuffer(samples, panel, calibration, 44100, '.');
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(Analysis);

// The floor the analysis is measured against: one loop in 32-bit lanes over the same frames that
// only sums the magnitudes and counts the rising crossings of 1000 on both channels, in the
// lanes and the builds of the analysis's own loop.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
std::array<int32_t, 4> BareSums(const int16_t* samples) {
  constexpr int32_t Lanes = 32;
  std::array<int32_t, Lanes> sums{};
  std::array<int32_t, Lanes> crossings{};
  for (int32_t block = Lanes; block < 2 * audio::FramesPerBuffer; block += Lanes) {
    for (int32_t lane = 0; lane < Lanes; ++lane) {
      const int32_t sample = samples[block + lane];
      sums[lane] += std::abs(sample);
      crossings[lane] += (sample >= 1000) & (samples[block + lane - 2] < 1000);
    }
  }
  std::array<int32_t, 4> total{};
  for (int32_t lane = 0; lane < Lanes; ++lane) {
    total[lane % 2] += sums[lane];
    total[2 + lane % 2] += crossings[lane];
  }
  return total;
}

void BareLoop(benchmark::State& state) {
  auto samples = SineBuffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(samples);  // read afresh each time, as the analysis reads its buffer
    benchmark::DoNotOptimize(BareSums(samples.data()));
  }
}
BENCHMARK(BareLoop);

// A picture with the shape of the scope's graticule, drawn without fonts: teal with a grid of
// ten divisions and a band of distinct rows at the top where the legend goes.
canvas::Canvas GraticuleLike() {
  canvas::Canvas graticule;
  graticule.SetBrushColour(qRgb(0, 128, 128));
  graticule.FillRect(0, 0, canvas::Canvas::Size, canvas::Canvas::Size);
  graticule.SetPenColour(qRgb(255, 255, 255));
  for (int at = 0; at < canvas::Canvas::Size; at += 51) {
    graticule.MoveTo(at, 0);
    graticule.LineTo(at, canvas::Canvas::Size);
    graticule.MoveTo(0, at);
    graticule.LineTo(canvas::Canvas::Size, at);
  }
  for (int y = 8; y < 20; ++y) {
    graticule.SetBrushColour(qRgb(255, 255, 0));
    graticule.FillRect(20 + 7 * y, y, 60 + 11 * y, y + 1);
  }
  return graticule;
}

// Whole passes as the window runs them: the reset of the picture from the graticule copy, the
// analysis, both traces of 513 frames and the four texts. With coldCaches, as the program meets
// them: the buffers come some 90 ms apart, and the rest of the program and the system have
// evicted the picture and the graticule from the caches in between. Writing over 64 MiB, twice
// the largest last-level cache here, with the timer stopped, does the same.
void WholePasses(benchmark::State& state, bool coldCaches) {
  const auto samples = SineBuffer();
  const measure::PanelSnapshot panel = BusiestPanel();
  const measure::Calibration calibration;
  const scope::TraceControls traces;
  const canvas::Canvas graticule = GraticuleLike();
  canvas::Canvas picture;
  std::vector<unsigned char> evictor(coldCaches ? size_t{64} << 20 : 0);
  unsigned char fill = 0;
  const uint64_t allocationsBefore = Allocations.load();
  for (auto _ : state) {
    if (coldCaches) {
      state.PauseTiming();
      std::memset(evictor.data(), ++fill, evictor.size());
      benchmark::ClobberMemory();
      state.ResumeTiming();
    }
    const measure::AnalysisResult result =
        scope::BufferPass(samples, panel, traces, calibration, 44100, '.', picture, graticule);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(picture.Image().constBits());
  }
  state.counters["allocations_per_pass"] = benchmark::Counter(
      double(Allocations.load() - allocationsBefore) / double(state.iterations()));
}

void WholePassWithReset(benchmark::State& state) { WholePasses(state, false); }
BENCHMARK(WholePassWithReset);

// Few iterations: each one's eviction takes milliseconds.
void WholePassWithResetColdCaches(benchmark::State& state) { WholePasses(state, true); }
BENCHMARK(WholePassWithResetColdCaches)->Iterations(400);

// The same pass without the reset: the analysis and both traces, drawn over the last ones.
void WholePassWithoutReset(benchmark::State& state) {
  const auto samples = SineBuffer();
  const measure::PanelSnapshot panel = BusiestPanel();
  const measure::Calibration calibration;
  scope::TraceView view;
  canvas::Canvas picture;
  for (auto _ : state) {
    const measure::AnalysisResult result =
        measure::AnalyseBuffer(samples, panel, calibration, 44100, '.');
    view.A.TraceScale = result.Mode.A.TraceScale;
    view.B.TraceScale = result.Mode.B.TraceScale;
    scope::DrawTraces(picture, samples, result.Trigger.TriggerStart, view);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(picture.Image().constBits());
  }
}
BENCHMARK(WholePassWithoutReset);

}  // namespace
