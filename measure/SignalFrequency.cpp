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

// The blocks' bits are made this many at a time, ahead of the searches through them.
constexpr int64_t ChunkBlocks = 16;
using ChunkBits = std::array<BlockBits, ChunkBlocks>;

#if defined(__x86_64__)
// Of four samples, each one's low 32 bits set where it is at or below low, its high 32 bits
// where it is at or above middle.
__attribute__((target("avx2,bmi2"), always_inline)) inline __m256i BothOf(const double* four,
                                                                            __m256d low,
                                                                            __m256d middle) {
  const __m256d values = _mm256_loadu_pd(four);
  return _mm256_castps_si256(
      _mm256_blend_ps(_mm256_castpd_ps(_mm256_cmp_pd(values, low, _CMP_LE_OQ)),
                      _mm256_castpd_ps(_mm256_cmp_pd(values, middle, _CMP_GE_OQ)), 0xAA));
}

// The bits of whole blocks, four samples a comparison, where the processor has AVX2 and BMI2
// (the same comparisons, NaN false). Sixteen samples' two comparisons are packed into the 32
// bits of one mask, a (below, above) pair a sample, which are then drawn apart: the copying
// out of a mask for each four samples' comparison, two to a sample, was what bounded it.
__attribute__((target("avx2,bmi2"))) void WholeBlocksBits(const double* samples, int64_t blocks,
                                                          double rearm, double mean,
                                                          BlockBits* bits) {
  const __m256d low = _mm256_set1_pd(rearm);
  const __m256d middle = _mm256_set1_pd(mean);
  // The packs below take each 128-bit half on its own; this puts the pairs of samples in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  constexpr uint64_t Evens = 0x5555555555555555;
  for (int64_t b = 0; b < blocks; ++b) {
    const double* block = samples + b * BlockSamples;
    uint64_t halves[2] = {0, 0};  // samples 0 .. 31 and 32 .. 63, two bits each
    for (int j = 0; j < BlockSamples; j += 16) {
      const __m256i bytes = _mm256_packs_epi16(
          _mm256_packs_epi32(BothOf(block + j, low, middle), BothOf(block + j + 4, low, middle)),
          _mm256_packs_epi32(BothOf(block + j + 8, low, middle),
                             BothOf(block + j + 12, low, middle)));
      const auto mask = static_cast<uint32_t>(
          _mm256_movemask_epi8(_mm256_permutevar8x32_epi32(bytes, order)));
      halves[j / 32] |= uint64_t{mask} << (2 * (j % 32));
    }
    bits[b] = {_pext_u64(halves[0], Evens) | _pext_u64(halves[1], Evens) << 32,
               _pext_u64(halves[0], Evens << 1) | _pext_u64(halves[1], Evens << 1) << 32};
  }
}
#endif

bool HasAvx2AndBmi2() {
#if defined(__x86_64__)
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0 &&
                                                     __builtin_cpu_supports("bmi2") != 0);
  return has;
#else
  return false;
#endif
}

// The bits of the blocks of count samples, up to a chunk's.
void ChunkBitsOf(const double* samples, int64_t count, double rearm, double mean, bool vectors,
                 ChunkBits& bits) {
  int64_t block = 0;
#if defined(__x86_64__)
  if (vectors) {
    block = count / BlockSamples;
    WholeBlocksBits(samples, block, rearm, mean, bits.data());
  }
#else
  static_cast<void>(vectors);
#endif
  for (; block * BlockSamples < count; ++block) {
    const int64_t start = block * BlockSamples;
    bits[static_cast<std::size_t>(block)] =
        BitsOf(samples + start, std::min(BlockSamples, count - start), rearm, mean);
  }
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
  const bool vectors = HasAvx2AndBmi2();
  bool armed = false;
  ChunkBits chunk;
  for (int64_t start = 0; start < size; start += BlockSamples) {
    // A block holds at most a rise every second sample.
    if (found + BlockSamples / 2 > rises.size()) takeFound();
    const auto inChunk = static_cast<std::size_t>(start / BlockSamples % ChunkBlocks);
    if (inChunk == 0) {
      ChunkBitsOf(s + start, std::min(ChunkBlocks * BlockSamples, size - start), rearm, mean,
                  vectors, chunk);
    }
    const BlockBits bits = chunk[inChunk];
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
