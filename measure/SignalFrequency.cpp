#include "measure/SignalFrequency.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace measure {

namespace {

// Of a block of up to 64 samples, those at or below the re-arming level and those at or above
// the mean, a bit each (bit j for sample j): the searches for the crossings then look at bits.
struct BlockBits {
  uint64_t Below = 0;
  uint64_t Above = 0;
};

constexpr int64_t BlockSamples = 64;

BlockBits BitsOf(const double* block, int64_t count, double rearm, double mean) {
  BlockBits bits;
  for (int64_t j = 0; j < count; ++j) {
    bits.Below |= uint64_t{block[j] <= rearm} << j;
    bits.Above |= uint64_t{block[j] >= mean} << j;
  }
  return bits;
}

#if defined(__x86_64__)
// The same of a whole block, four samples a comparison: a third of the time of the search over
// the samples one by one, on the processors that have it (the same comparisons, NaN false).
__attribute__((target("avx2"))) BlockBits WholeBlockBits(const double* block, double rearm,
                                                         double mean) {
  const __m256d low = _mm256_set1_pd(rearm);
  const __m256d middle = _mm256_set1_pd(mean);
  BlockBits bits;
  for (int j = 0; j < BlockSamples; j += 4) {
    const __m256d four = _mm256_loadu_pd(block + j);
    const auto below =
        static_cast<uint32_t>(_mm256_movemask_pd(_mm256_cmp_pd(four, low, _CMP_LE_OQ)));
    const auto above =
        static_cast<uint32_t>(_mm256_movemask_pd(_mm256_cmp_pd(four, middle, _CMP_GE_OQ)));
    bits.Below |= uint64_t{below} << j;
    bits.Above |= uint64_t{above} << j;
  }
  return bits;
}
#endif

bool HasAvx2() {
#if defined(__x86_64__)
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return has;
#else
  return false;
#endif
}

BlockBits BlockBitsOf(const double* block, int64_t count, double rearm, double mean, bool avx2) {
#if defined(__x86_64__)
  if (count == BlockSamples && avx2) return WholeBlockBits(block, rearm, mean);
#else
  static_cast<void>(avx2);
#endif
  return BitsOf(block, count, rearm, mean);
}

}  // namespace

std::optional<double> CrossingFitFrequency(std::span<const double> samples, uint32_t sampleRate,
                                           double approximateHz, double mean, double peakToPeak,
                                           bool byCount) {
  // A flat signal crosses nothing; any other's re-arming level lies below its mean.
  if (samples.size() < 2 || !(approximateHz > 0.0) || !(peakToPeak > 0.0)) return std::nullopt;
  const double rearm = mean - peakToPeak / 20.0;
  const double cyclesPerFrame = approximateHz / sampleRate;
  const double omega = 2 * std::numbers::pi * std::min(cyclesPerFrame, 0.5);
  const double cosOmega = std::cos(omega);
  const double sinOmega = std::sin(omega);

  // The least-squares line through (number, time), both counted from the first crossing.
  double first = 0.0;
  int64_t lastNumber = -1;
  double n = 0.0, sumNumbers = 0.0, sumTimes = 0.0, sumSquares = 0.0, sumProducts = 0.0;
  const auto size = static_cast<int64_t>(samples.size());
  const double* s = samples.data();
  const auto place = [&](int64_t frame) {
    // The sine through both samples rises through the mean theta after its zero phase:
    // a = A sin(theta - omega), b = A sin(theta), so tan(theta) = b sin(omega) / (b cos(omega) -
    // a). Below a quarter of the rate the divisor is positive (a < 0 <= b), and the arc tangent of
    // the quotient costs two thirds of the two-argument one.
    const double a = s[frame - 1] - mean;
    const double b = s[frame] - mean;
    const double y = b * sinOmega;
    const double x = b * cosOmega - a;
    const double theta = std::clamp(x > 0.0 ? std::atan(y / x) : std::atan2(y, x), 0.0, omega);
    return static_cast<double>(frame) - theta / omega;
  };
  const auto take = [&](double crossing) {
    if (lastNumber < 0) first = crossing;
    const double time = crossing - first;
    // time is not negative: the truncation of its half-up is its rounding.
    const auto number =
        byCount ? lastNumber + 1 : static_cast<int64_t>(time * cyclesPerFrame + 0.5);
    if (number > lastNumber) {
      lastNumber = number;
      const auto m = static_cast<double>(number);
      n += 1;
      sumNumbers += m;
      sumTimes += time;
      sumSquares += m * m;
      sumProducts += m * time;
    }
  };
  // The rises found are placed a batch at a time, then taken in order: no placing waits on
  // another, so that the processor overlaps their divisions and arc tangents.
  std::array<int64_t, 4 * BlockSamples> rises;
  std::array<double, 4 * BlockSamples> placed;
  std::size_t found = 0;
  const auto takeFound = [&] {
    for (std::size_t i = 0; i < found; ++i) placed[i] = place(rises[i]);
    for (std::size_t i = 0; i < found; ++i) take(placed[i]);
    found = 0;
  };
  // Two searches in turn: for a sample at or below the re-arming level, then for the rise
  // through the mean that it arms (the first sample at or above the mean after it, whose sample
  // before lies below the mean); the next search for the re-arming sample begins after the rise.
  const bool avx2 = HasAvx2();
  bool armed = false;
  for (int64_t start = 0; start < size; start += BlockSamples) {
    // A block holds at most a rise every second sample.
    if (found + BlockSamples / 2 > rises.size()) takeFound();
    const BlockBits bits =
        BlockBitsOf(s + start, std::min(BlockSamples, size - start), rearm, mean, avx2);
    int from = 0;  // the first bit of the block still to be searched
    while (from < BlockSamples) {
      if (!armed) {
        const uint64_t below = bits.Below >> from << from;
        if (below == 0) break;
        from = std::countr_zero(below) + 1;
        armed = true;
        if (from == BlockSamples) break;
      }
      const uint64_t above = bits.Above >> from << from;
      if (above == 0) break;
      const int rise = std::countr_zero(above);
      rises[found++] = start + rise;
      armed = false;
      from = rise + 1;
    }
  }
  takeFound();
  const double spread = n * sumSquares - sumNumbers * sumNumbers;
  if (lastNumber < 1 || !(spread > 0.0)) return std::nullopt;
  const double period = (n * sumProducts - sumNumbers * sumTimes) / spread;
  if (!(period > 0.0)) return std::nullopt;
  return sampleRate / period;
}

double RefinedSpectralFrequency(const PowerSpectrum& power, int32_t strongestBin,
                                uint32_t sampleRate, int32_t points) {
  const auto last = static_cast<int32_t>(power.size()) - 1;
  const int32_t peak = std::clamp(strongestBin, 1, last - 1);
  const auto logOf = [&](int32_t bin) {
    return std::log(std::max(power[static_cast<std::size_t>(bin)], 1e-300));
  };
  const double left = logOf(peak - 1);
  const double centre = logOf(peak);
  const double right = logOf(peak + 1);
  const double curvature = left - 2 * centre + right;
  const double offset = curvature < 0.0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
  return BinHertz(peak + offset, sampleRate, points);
}

}  // namespace measure
