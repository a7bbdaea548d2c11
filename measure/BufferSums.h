#pragma once

#include <array>
#include <cstdint>

#include "measure/BufferFrames.h"

namespace measure {

// What one fused pass over a buffer gathers of a channel for its readouts.
struct ChannelSums {
  int64_t Sum = 0;  // of the samples less the zero offset, or of their magnitudes
  // Rising crossings of the counters' level; the first and last frame each was seen on, -1
  // without one.
  int32_t Crossings = 0;
  int32_t FirstCrossing = -1;
  int32_t LastCrossing = -1;
};

struct SumsRequest {
  std::array<int32_t, 2> ZeroOffset{};  // A, B
  std::array<bool, 2> Rectified{};      // the magnitudes summed (AC), else the samples (DC)
  // The sample taken to come before frame 0 of each channel for the crossings.
  std::array<int16_t, 2> Before{};
  int16_t CrossingLevel = 0;
};

// The builds of the sums: the x86-64 baseline that runs anywhere, and AVX2.
enum class SumsBuild { Baseline, Avx2 };

// Whether this processor can run the build.
bool Runs(SumsBuild build);

// Both channels' sums and crossings in one pass over the frames, by the given build or by the
// fastest this processor runs; every build gives the same sums.
std::array<ChannelSums, 2> SumChannels(BufferFrames frames, const SumsRequest& request,
                                       SumsBuild build);
std::array<ChannelSums, 2> SumChannels(BufferFrames frames, const SumsRequest& request);

}  // namespace measure
