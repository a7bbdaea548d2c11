#include "measure/BufferSums.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// The partial sums of the loop fit 32-bit lanes: |sample - centre| is at most 65535 with the
// centre on the 16-bit range, and a buffer has 4096 frames.
struct LaneSums {
  std::array<int32_t, 2> Sum{};
  std::array<int32_t, 2> MagnitudeSum{};
  std::array<int32_t, 2> Crossings{};
  std::array<int32_t, 2> FirstCrossing{};
  std::array<int32_t, 2> LastCrossing{};
};

// The one loop that the analysis spends its time in, built twice: for AVX2, and for the x86-64
// baseline, the one chosen when the program starts by what the processor has.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
LaneSums SumLanes(const int16_t* samples, std::array<int32_t, 2> centre, int32_t level) {
  constexpr int32_t None = std::numeric_limits<int32_t>::max();
  int32_t sumA = 0, sumB = 0, magnitudeA = 0, magnitudeB = 0, crossingsA = 0, crossingsB = 0;
  int32_t firstA = None, firstB = None, lastA = -1, lastB = -1;
  for (int32_t frame = 1; frame < capture::FramesPerBuffer; ++frame) {
    const int32_t a = samples[2 * frame];
    const int32_t b = samples[2 * frame + 1];
    const int32_t previousA = samples[2 * frame - 2];
    const int32_t previousB = samples[2 * frame - 1];
    sumA += a;
    sumB += b;
    magnitudeA += std::abs(a - centre[0]);
    magnitudeB += std::abs(b - centre[1]);
    const bool risesA = a >= level && previousA < level;
    const bool risesB = b >= level && previousB < level;
    crossingsA += risesA;
    crossingsB += risesB;
    firstA = std::min(firstA, risesA ? frame : None);
    firstB = std::min(firstB, risesB ? frame : None);
    lastA = std::max(lastA, risesA ? frame : -1);
    lastB = std::max(lastB, risesB ? frame : -1);
  }
  return {{sumA, sumB}, {magnitudeA, magnitudeB}, {crossingsA, crossingsB}, {firstA, firstB},
          {lastA, lastB}};
}

}  // namespace

std::array<ChannelSums, 2> SumChannels(BufferFrames frames, const SumsRequest& request) {
  std::array<int32_t, 2> centre{};
  for (int32_t channel = 0; channel < 2; ++channel) {
    centre[channel] = std::clamp(request.ZeroOffset[channel], -32768, 32767);
  }
  const LaneSums lanes = SumLanes(frames.data(), centre, request.CrossingLevel);
  std::array<ChannelSums, 2> sums;
  for (int32_t channel = 0; channel < 2; ++channel) {
    ChannelSums& out = sums[channel];
    const int32_t first = frames[channel];
    const int64_t offset = request.ZeroOffset[channel];
    // Beyond the 16-bit range every sample lies on one side of the offset, so each magnitude
    // is its distance to the centre plus the centre's distance to the offset.
    out.Sum = first + int64_t{lanes.Sum[channel]} - offset * capture::FramesPerBuffer;
    out.MagnitudeSum = std::abs(first - centre[channel]) + int64_t{lanes.MagnitudeSum[channel]} +
                       std::abs(offset - centre[channel]) * capture::FramesPerBuffer;
    const bool risesFirst =
        first >= request.CrossingLevel && request.Before[channel] < request.CrossingLevel;
    out.Crossings = lanes.Crossings[channel] + risesFirst;
    if (out.Crossings == 0) continue;
    out.FirstCrossing = risesFirst ? 0 : lanes.FirstCrossing[channel];
    out.LastCrossing = lanes.Crossings[channel] > 0 ? lanes.LastCrossing[channel] : 0;
  }
  return sums;
}
