#include "measure/BufferSums.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr int32_t None = std::numeric_limits<int32_t>::max();
// Lanes of the loop, each summing every Lanes-th sample: the even ones channel A's, the odd
// ones channel B's. As many as make the compiler keep them in a few vector registers.
constexpr int32_t Lanes = 16;
constexpr int32_t Samples = 2 * capture::FramesPerBuffer;

// The partial sums fit 32-bit lanes: |sample - centre| is at most 65535 with the centre on the
// 16-bit range, and a buffer has 4096 frames. The crossings are kept as indices of samples.
struct LaneSums {
  std::array<int32_t, Lanes> Sum{};
  std::array<int32_t, Lanes> Crossings{};
  std::array<int32_t, Lanes> FirstCrossing{};
  std::array<int32_t, Lanes> LastCrossing{};
};

// The one loop that the analysis spends its time in, built twice: for AVX2, and for the x86-64
// baseline, the one chosen when the program starts by what the processor has. Frame 0, whose
// previous sample is no sample of the buffer, is left to the caller. The lanes live in locals
// so that the compiler keeps them in registers.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
LaneSums SumLanes(const int16_t* samples, std::array<int32_t, 2> centre,
                  std::array<bool, 2> rectified, int32_t level) {
  std::array<int32_t, Lanes> sum{}, crossings{}, first{}, last{}, centres{}, signs{};
  for (int32_t lane = 0; lane < Lanes; ++lane) {
    centres[lane] = centre[lane % 2];
    signs[lane] = rectified[lane % 2] ? 0 : -1;
    first[lane] = None;
  }
  const auto add = [&](int32_t lane, int32_t index) {
    const int32_t sample = samples[index];
    const int32_t corrected = sample - centres[lane];
    // The magnitude where the lane is rectified: its sign is all ones only for the negatives.
    const int32_t flip = (corrected >> 31) & ~signs[lane];
    sum[lane] += (corrected ^ flip) - flip;
    const int32_t rises = (sample >= level) & (samples[index - 2] < level);
    crossings[lane] += rises;
    // Arithmetic rather than choices, which the compiler would make branches of: None where
    // nothing rises (no index reaches its bits), else the index; 0 that no crossing's index is.
    first[lane] = std::min(first[lane], index | ((rises - 1) & None));
    last[lane] = std::max(last[lane], index & -rises);
  };
  for (int32_t lane = 2; lane < Lanes; ++lane) add(lane, lane);
  for (int32_t block = Lanes; block < Samples; block += Lanes) {
    for (int32_t lane = 0; lane < Lanes; ++lane) add(lane, block + lane);
  }
  return {sum, crossings, first, last};
}

}  // namespace

std::array<ChannelSums, 2> SumChannels(BufferFrames frames, const SumsRequest& request) {
  std::array<int32_t, 2> centre{};
  for (int32_t channel = 0; channel < 2; ++channel) {
    centre[channel] = std::clamp(request.ZeroOffset[channel], -32768, 32767);
  }
  const LaneSums lanes =
      SumLanes(frames.data(), centre, request.Rectified, request.CrossingLevel);
  std::array<ChannelSums, 2> sums;
  std::array<int32_t, 2> laneCrossings{};
  std::array<int32_t, 2> firstIndex{None, None};
  std::array<int32_t, 2> lastIndex{-1, -1};
  for (int32_t lane = 0; lane < Lanes; ++lane) {
    ChannelSums& out = sums[lane % 2];
    out.Sum += lanes.Sum[lane];
    laneCrossings[lane % 2] += lanes.Crossings[lane];
    firstIndex[lane % 2] = std::min(firstIndex[lane % 2], lanes.FirstCrossing[lane]);
    lastIndex[lane % 2] = std::max(lastIndex[lane % 2], lanes.LastCrossing[lane]);
  }
  for (int32_t channel = 0; channel < 2; ++channel) {
    ChannelSums& out = sums[channel];
    const int32_t first = frames[channel];
    const int64_t offset = request.ZeroOffset[channel];
    // The lanes measure from the centre. Beyond the 16-bit range every sample lies on one side
    // of the offset, so each magnitude is its distance to the centre plus the centre's distance
    // to the offset.
    const int32_t corrected = first - centre[channel];
    const int64_t shift = centre[channel] - offset;
    out.Sum += request.Rectified[channel]
                   ? std::abs(corrected) + std::abs(shift) * capture::FramesPerBuffer
                   : corrected + shift * capture::FramesPerBuffer;
    const bool risesFirst =
        first >= request.CrossingLevel && request.Before[channel] < request.CrossingLevel;
    out.Crossings = laneCrossings[channel] + risesFirst;
    if (out.Crossings == 0) continue;
    out.FirstCrossing = risesFirst ? 0 : firstIndex[channel] / 2;
    out.LastCrossing = laneCrossings[channel] > 0 ? lastIndex[channel] / 2 : 0;
  }
  return sums;
}
