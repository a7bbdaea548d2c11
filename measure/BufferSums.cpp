#include "measure/BufferSums.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

namespace measure {

namespace {

// Lanes of the loop, each taking every Lanes-th sample: the even ones channel A's, the odd ones
// channel B's.
constexpr int32_t Lanes = 32;
constexpr int32_t Samples = 2 * audio::FramesPerBuffer;
constexpr std::array<uint32_t, 2> ChannelLanes{0x5555'5555u, 0xAAAA'AAAAu};
// A channel summed as it is gets this centre: at or below every sample, so each distance is the
// sample's height above it and the distances' sum gives the samples' sum.
constexpr int16_t Floor = std::numeric_limits<int16_t>::min();

// Each lane's distances from its centre and rising crossings. A distance fits 16 bits and a
// lane takes 256 samples, so its sums fit 32-bit lanes.
struct LaneSums {
  std::array<int32_t, Lanes> Distance{};
  std::array<int32_t, Lanes> Crossings{};
};

// The sample two before (its channel's previous one) lies under the level and this one does not.
bool Rises(const int16_t* samples, int32_t index, int16_t level) {
  return (samples[index] >= level) & (samples[index - 2] < level);
}

// |sample - centre| worked out in 16 bits, which the vector units do fastest. Written out as
// choices: GCC makes blends of std::max and std::min here, and a maximum and a minimum of these.
uint16_t Distance(int16_t sample, int16_t centre) {
  const int16_t high = sample > centre ? sample : centre;
  const int16_t low = sample > centre ? centre : sample;
  return static_cast<uint16_t>(high - low);
}

// The loop that the analysis spends its time in. Frame 0, whose previous sample is no sample of
// the buffer, is left to the caller. The lanes live in locals so that the compiler keeps them
// in registers.
LaneSums SumLanes(const int16_t* samples, std::array<int16_t, 2> centre, int16_t level) {
  std::array<int32_t, Lanes> distance{}, crossings{};
  std::array<int16_t, Lanes> centres{};
  for (int32_t lane = 0; lane < Lanes; ++lane) centres[lane] = centre[lane % 2];
  const auto add = [&](int32_t lane, int32_t index) {
    distance[lane] += Distance(samples[index], centres[lane]);
    crossings[lane] += Rises(samples, index, level);
  };
  for (int32_t block = Lanes; block < Samples; block += Lanes) {
    for (int32_t lane = 0; lane < Lanes; ++lane) add(lane, block + lane);
  }
  for (int32_t lane = 2; lane < Lanes; ++lane) add(lane, lane);
  return {distance, crossings};
}

// Bit `lane` set where block[lane] rises through the level. A choice of constants rather than a
// shift by the lane, which the baseline build has no vector instruction for.
uint32_t RiseBits(const int16_t* block, int16_t level) {
  uint32_t bits = 0;
  for (int32_t lane = 0; lane < Lanes; ++lane) bits |= Rises(block, lane, level) ? 1u << lane : 0u;
  return bits;
}

// Bit 0 set where one of channel A's samples in block[0 .. Lanes) rises, bit 1 for B's: an or of
// masks, which the baseline build too makes vector instructions of, to pass over the blocks
// without a crossing quickly.
uint32_t RisingChannels(const int16_t* block, int16_t level) {
  int16_t channels = 0;
  for (int32_t lane = 0; lane < Lanes; ++lane) {
    const auto ofChannel = static_cast<int16_t>(1 + (lane & 1));
    channels |= static_cast<int16_t>(-int16_t{Rises(block, lane, level)} & ofChannel);
  }
  return static_cast<uint32_t>(channels);
}

// RiseBits of the block of the buffer at `block`, of the lanes in `lanes`. Frame 0 has no
// previous sample in the buffer: the first block is searched in a copy after two samples at the
// level, which nothing rises from.
uint32_t BlockRiseBits(const int16_t* samples, int32_t block, int16_t level, uint32_t lanes) {
  std::array<int16_t, 2 + Lanes> first;
  const int16_t* at = samples + block;
  if (block == 0) {
    first[0] = first[1] = level;
    std::copy_n(samples, Lanes, first.begin() + 2);
    at = first.data() + 2;
  }
  // Lanes 0 and 1 are channel A's and B's, so the two low bits of `lanes` name the channels.
  if ((RisingChannels(at, level) & lanes & 3u) == 0) return 0;
  return RiseBits(at, level) & lanes;
}

// The first and the last sample of each channel in `channels` (bits of ChannelLanes) that
// rises through the level, from sample 2 on; each such channel must have one. A block of
// samples at a time from each end, stopping where the crossing is: a periodic signal's are
// found within a period, and the two searches together never cover the buffer more than once.
struct CrossingEnds {
  std::array<int32_t, 2> First{-1, -1};
  std::array<int32_t, 2> Last{-1, -1};
};

CrossingEnds FindCrossingEnds(const int16_t* samples, int16_t level, uint32_t channels) {
  CrossingEnds ends;
  uint32_t missing = channels;
  for (int32_t block = 0; block < Samples && missing != 0; block += Lanes) {
    const uint32_t bits = BlockRiseBits(samples, block, level, missing);
    for (int32_t channel = 0; channel < 2; ++channel) {
      const uint32_t found = bits & ChannelLanes[channel];
      if (found == 0) continue;
      ends.First[channel] = block + std::countr_zero(found);
      missing &= ~ChannelLanes[channel];
    }
  }
  missing = channels;
  for (int32_t block = Samples - Lanes; block >= 0 && missing != 0; block -= Lanes) {
    const uint32_t bits = BlockRiseBits(samples, block, level, missing);
    for (int32_t channel = 0; channel < 2; ++channel) {
      const uint32_t found = bits & ChannelLanes[channel];
      if (found == 0) continue;
      ends.Last[channel] = block + Lanes - 1 - std::countl_zero(found);
      missing &= ~ChannelLanes[channel];
    }
  }
  return ends;
}

std::array<ChannelSums, 2> Sum(BufferFrames frames, const SumsRequest& request) {
  std::array<int16_t, 2> centre{};
  for (int32_t channel = 0; channel < 2; ++channel) {
    centre[channel] = request.Rectified[channel]
                          ? static_cast<int16_t>(std::clamp(request.ZeroOffset[channel],
                                                            -32768, 32767))
                          : Floor;
  }
  const LaneSums lanes = SumLanes(frames.data(), centre, request.CrossingLevel);
  std::array<int64_t, 2> distance{};
  std::array<int32_t, 2> laneCrossings{};
  for (int32_t lane = 0; lane < Lanes; ++lane) {
    distance[lane % 2] += lanes.Distance[lane];
    laneCrossings[lane % 2] += lanes.Crossings[lane];
  }
  uint32_t crossed = 0;
  for (int32_t channel = 0; channel < 2; ++channel) {
    if (laneCrossings[channel] > 0) crossed |= ChannelLanes[channel];
  }
  const CrossingEnds ends =
      crossed != 0 ? FindCrossingEnds(frames.data(), request.CrossingLevel, crossed)
                   : CrossingEnds{};

  std::array<ChannelSums, 2> sums;
  for (int32_t channel = 0; channel < 2; ++channel) {
    ChannelSums& out = sums[channel];
    const int16_t first = frames[channel];
    const int64_t offset = request.ZeroOffset[channel];
    constexpr int64_t Frames = audio::FramesPerBuffer;
    if (request.Rectified[channel]) {
      // Beyond the 16-bit range every sample lies on one side of the offset, so each magnitude
      // is its distance to the centre plus the centre's distance to the offset.
      out.Sum = distance[channel] + Distance(first, centre[channel]) +
                std::abs(centre[channel] - offset) * Frames;
    } else {
      out.Sum = distance[channel] + int64_t{Floor} * (Frames - 1) + first - offset * Frames;
    }
    const bool risesFirst =
        first >= request.CrossingLevel && request.Before[channel] < request.CrossingLevel;
    out.Crossings = laneCrossings[channel] + risesFirst;
    if (out.Crossings == 0) continue;
    out.FirstCrossing = risesFirst ? 0 : ends.First[channel] / 2;
    out.LastCrossing = laneCrossings[channel] > 0 ? ends.Last[channel] / 2 : 0;
  }
  return sums;
}

// The whole of it built twice, for AVX2 and for the x86-64 baseline that every processor runs;
// the calls are flattened into each so that the loops take the build's instructions.
#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) std::array<ChannelSums, 2> SumAvx2(
    BufferFrames frames, const SumsRequest& request) {
  return Sum(frames, request);
}
#endif

__attribute__((flatten)) std::array<ChannelSums, 2> SumBaseline(BufferFrames frames,
                                                                const SumsRequest& request) {
  return Sum(frames, request);
}

}  // namespace

bool Runs(SumsBuild build) {
#if defined(__x86_64__)
  if (build == SumsBuild::Avx2) return __builtin_cpu_supports("avx2");
#endif
  return build == SumsBuild::Baseline;
}

std::array<ChannelSums, 2> SumChannels(BufferFrames frames, const SumsRequest& request,
                                       SumsBuild build) {
#if defined(__x86_64__)
  if (build == SumsBuild::Avx2) return SumAvx2(frames, request);
#endif
  return SumBaseline(frames, request);
}

std::array<ChannelSums, 2> SumChannels(BufferFrames frames, const SumsRequest& request) {
  static const SumsBuild fastest =
      Runs(SumsBuild::Avx2) ? SumsBuild::Avx2 : SumsBuild::Baseline;
  return SumChannels(frames, request, fastest);
}

}  // namespace measure
