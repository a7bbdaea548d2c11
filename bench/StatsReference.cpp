// The bare work per buffer that kalvinta-measure --stats is measured against: for each channel
// of every buffer of a WAV file its levels (sum, sum of squares, extremes), one window, the
// 4096-point transform in double precision, the power of each bin and the strongest bin; no
// figures, no output but a checksum. Read through the tool's own reader, so that the two differ
// in the analysis alone.
//   stats_reference FILE.wav
#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/CaptureConstants.h"
#include "measure/Distortion.h"
#include "tools/WavInput.h"
#include "tools/WavReader.h"

namespace {

constexpr int N = audio::FramesPerBuffer;

struct Levels {
  int64_t Sum = 0;
  int64_t Squares = 0;
  int32_t Low = 0;
  int32_t High = 0;
};

// One channel's levels and its windowed samples in one pass, done as well as the tool's own:
// each frame read as one 32-bit word and the channel's half shifted out, built for AVX2 as well.
__attribute__((target_clones("avx2", "default"))) Levels LevelsAndWindow(const int16_t* frames,
                                                                         int channel,
                                                                         const double* window,
                                                                         double* in) {
  const int shift = (channel == 0) == (std::endian::native == std::endian::little) ? 16 : 0;
  const auto* bytes = reinterpret_cast<const char*>(frames);
  int64_t sum = 0, squares = 0;
  int32_t low = frames[channel], high = low;
  for (int n = 0; n < N; ++n) {
    uint32_t word;
    std::memcpy(&word, bytes + 4 * n, 4);
    const int32_t s = static_cast<int32_t>(word << shift) >> 16;
    sum += s;
    squares += s * s;
    low = std::min(low, s);
    high = std::max(high, s);
    in[n] = s * window[n];
  }
  return {sum, squares, low, high};
}

// The power of each bin, built the same way as the tool's (AVX2 as well, no fused products).
__attribute__((target_clones("avx2", "default"))) void BinPowers(const fftw_complex* bins,
                                                                  double* power) {
  for (int k = 0; k <= N / 2; ++k) power[k] = bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stats_reference FILE.wav\n");
    return 2;
  }
  tools::WavInput input(argv[1]);
  tools::WavReader reader(input.Stream(), input.Size());
  if (!input.Error().empty() || !reader.Error().empty()) {
    std::fprintf(stderr, "stats_reference: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<double> window(N);
  for (int n = 0; n < N; ++n) window[n] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / N);
  double* in = fftw_alloc_real(N);
  fftw_complex* out = fftw_alloc_complex(N / 2 + 1);
  const fftw_plan plan = fftw_plan_dft_r2c_1d(N, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  std::vector<double> power(N / 2 + 1);
  double checksum = 0.0;
  for (;;) {
    const std::span<const int16_t> samples = reader.Next(N);
    if (samples.size() < std::size_t{2 * N}) break;
    for (int channel = 0; channel < 2; ++channel) {
      const Levels levels = LevelsAndWindow(samples.data(), channel, window.data(), in);
      fftw_execute(plan);
      BinPowers(out, power.data());
      // The strongest bin but the DC, as the tool finds it (bin 1 where all are silent).
      const int32_t peak = measure::StrongestBin(power, 0.0).value_or(1);
      checksum += double(levels.Sum) + std::sqrt(double(levels.Squares)) + levels.High -
                  levels.Low + double(peak);
    }
  }
  std::printf("%.6g\n", checksum);
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  return 0;
}
