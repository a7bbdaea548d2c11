#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "measure/BufferFrames.h"

// A capture buffer whose samples are 0 until a test sets them.
class TestFrames {
 public:
  TestFrames& Fill(measure::Channel channel, int16_t value) {
    for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) Set(channel, frame, value);
    return *this;
  }

  TestFrames& Set(measure::Channel channel, int32_t frame, int16_t value) {
    samples_[2 * frame + static_cast<int32_t>(channel)] = value;
    return *this;
  }

  // From 0 up to height for `width` frames at each start: one rising crossing of every level
  // from 1 to height at each start.
  TestFrames& Pulses(measure::Channel channel, const std::vector<int32_t>& starts,
                     int16_t height = 2000, int32_t width = 10) {
    for (int32_t start : starts) {
      for (int32_t frame = start; frame < start + width; ++frame) Set(channel, frame, height);
    }
    return *this;
  }

  measure::BufferFrames Frames() const { return measure::BufferFrames(samples_); }

 private:
  std::array<int16_t, 2 * audio::FramesPerBuffer> samples_{};
};
