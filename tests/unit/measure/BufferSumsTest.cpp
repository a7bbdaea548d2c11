#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "measure/BufferSums.h"

// The fused loop against the sums and crossings written out one frame at a time.
namespace {

using Samples = std::array<int16_t, 2 * audio::FramesPerBuffer>;

measure::ChannelSums Expected(const Samples& samples, int32_t channel,
                              const measure::SumsRequest& request) {
  measure::ChannelSums sums;
  int16_t previous = request.Before[channel];
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    const int16_t sample = samples[2 * frame + channel];
    const int64_t corrected = int64_t{sample} - request.ZeroOffset[channel];
    sums.Sum += request.Rectified[channel] ? std::abs(corrected) : corrected;
    if (sample >= request.CrossingLevel && previous < request.CrossingLevel) {
      if (sums.Crossings++ == 0) sums.FirstCrossing = frame;
      sums.LastCrossing = frame;
    }
    previous = sample;
  }
  return sums;
}

// Buffers of every kind the counters meet: noise over the whole range, the extremes, a level
// crossed only on frame 0, only on the last frame, never, once near the start.
std::vector<Samples> Buffers() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::vector<Samples> buffers;
  Samples noise{};
  for (int16_t& sample : noise) sample = static_cast<int16_t>(any(random));
  buffers.push_back(noise);
  Samples extremes{};
  for (size_t i = 0; i < extremes.size(); ++i) extremes[i] = i % 6 < 3 ? 32767 : -32768;
  buffers.push_back(extremes);
  Samples high{};
  high.fill(2000);
  buffers.push_back(high);
  Samples lastOnly{};
  lastOnly.fill(-5);
  lastOnly[lastOnly.size() - 2] = lastOnly[lastOnly.size() - 1] = 1000;
  buffers.push_back(lastOnly);
  Samples sparse{};
  for (size_t i = 0; i < sparse.size(); ++i) sparse[i] = i % 2002 == 1001 || i == 64 ? 1500 : 999;
  buffers.push_back(sparse);
  // One crossing a channel, both among the first samples, which have no previous one before
  // frame 1: A's on frame 1, B's on frame 15.
  Samples early{};
  early[2] = early[31] = 1000;
  buffers.push_back(early);
  return buffers;
}

// Each build of the loop that this processor runs, the baseline one included, so that a
// package built here gives the same readouts on a processor without AVX2.
TEST(BufferSums, AreThoseOfTheFramesOneByOneInEveryBuild) {
  std::vector<measure::SumsBuild> builds;
  for (const measure::SumsBuild build : {measure::SumsBuild::Baseline, measure::SumsBuild::Avx2}) {
    if (measure::Runs(build)) builds.push_back(build);
  }
  ASSERT_TRUE(measure::Runs(measure::SumsBuild::Baseline));
  const std::array<int32_t, 2> offsets[] = {
      {0, 0}, {-300, 4500}, {32767, -32768}, {40000, -40000}, {2'000'000'000, -2'000'000'000}};
  const std::array<int16_t, 2> befores[] = {{0, 0}, {999, 1000}, {-32768, 32767}};
  for (const Samples& samples : Buffers()) {
    for (const auto& offset : offsets) {
      for (const auto& before : befores) {
        for (const bool rectified : {false, true}) {
          measure::SumsRequest request;
          request.ZeroOffset = offset;
          request.Rectified = {rectified, !rectified};
          request.Before = before;
          request.CrossingLevel = 1000;
          for (const measure::SumsBuild build : builds) {
            const std::array<measure::ChannelSums, 2> sums =
                measure::SumChannels(samples, request, build);
            for (int32_t channel = 0; channel < 2; ++channel) {
              SCOPED_TRACE(testing::Message()
                           << "build " << static_cast<int>(build) << ", offset "
                           << offset[channel] << ", before " << before[channel]
                           << ", channel " << channel);
              const measure::ChannelSums expected = Expected(samples, channel, request);
              EXPECT_EQ(sums[channel].Sum, expected.Sum);
              EXPECT_EQ(sums[channel].Crossings, expected.Crossings);
              EXPECT_EQ(sums[channel].FirstCrossing, expected.FirstCrossing);
              EXPECT_EQ(sums[channel].LastCrossing, expected.LastCrossing);
            }
          }
        }
      }
    }
  }
}

}  // namespace
