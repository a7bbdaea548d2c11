#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <array>
#include <cmath>
#include <numbers>

#include "measure/Analyser.h"

// The analyser's work per buffer (levels, frequency, spectra and distortion of both channels)
// beside FFTW's own 4096-point real transform in double precision, estimated and measured, in
// the same run.
namespace {

std::array<int16_t, 2 * audio::FramesPerBuffer> SineBuffer() {
  std::array<int16_t, 2 * audio::FramesPerBuffer> samples{};
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    const double t = frame / 44100.0;
    samples[2 * frame] = int16_t(std::lround(8000 * std::sin(2 * std::numbers::pi * 1000 * t)));
    samples[2 * frame + 1] =
        int16_t(std::lround(4000 * std::sin(2 * std::numbers::pi * 3000 * t)));
  }
  return samples;
}

// With the shown spectrum (the window's), or the figures alone (kalvinta-measure --stats).
void AnalyserPerBuffer(benchmark::State& state, bool spectrum) {
  const auto samples = SineBuffer();
  const measure::PanelSnapshot panel;
  measure::AnalysisResult pass;
  const measure::Calibration calibration;
  pass.Mode = measure::SetUpMode(panel, calibration);
  measure::Analyser analyser;
  analyser.SetChoices({measure::SpectrumWindow::Hann, spectrum ? 4 : 1, spectrum});
  for (auto _ : state) {
    const measure::AnalyserResult& result =
        analyser.Analyse(samples, pass, panel, calibration, 44100);
    benchmark::DoNotOptimize(&result);
  }
}
BENCHMARK_CAPTURE(AnalyserPerBuffer, ShownSpectrum, true);
BENCHMARK_CAPTURE(AnalyserPerBuffer, FiguresAlone, false);

void FftwTransform(benchmark::State& state, unsigned flags) {
  double* input = fftw_alloc_real(4096);
  fftw_complex* output = fftw_alloc_complex(2049);
  const fftw_plan plan = fftw_plan_dft_r2c_1d(4096, input, output, flags);
  for (int i = 0; i < 4096; ++i) input[i] = std::sin(0.1 * i);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(output);
  }
  fftw_destroy_plan(plan);
  fftw_free(input);
  fftw_free(output);
}
BENCHMARK_CAPTURE(FftwTransform, Estimated, FFTW_ESTIMATE);
BENCHMARK_CAPTURE(FftwTransform, Measured, FFTW_MEASURE);

}  // namespace
