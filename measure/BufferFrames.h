#pragma once

#include <cstdint>
#include <span>

#include "audio/CaptureConstants.h"

namespace measure {

// One filled capture buffer as the pass sees it: FramesPerBuffer frames, each the A (left)
// sample followed by the B (right) sample.
using BufferFrames = std::span<const int16_t, 2 * audio::FramesPerBuffer>;

// The traces show the frames TriggerStart .. TriggerStart + WindowLength.
inline constexpr int32_t WindowLength = 512;

enum class Channel : int32_t { A = 0, B = 1 };

inline int16_t Sample(BufferFrames frames, int32_t frame, Channel channel) {
  return frames[2 * frame + static_cast<int32_t>(channel)];
}

}  // namespace measure
