#include "measure/TriggerSearch.h"

#include <algorithm>
#include <limits>

namespace measure {

namespace {

constexpr int32_t SearchEnd = audio::FramesPerBuffer - WindowLength;
// Samples looked at together, both channels' in turn from the first one's.
constexpr int32_t Lanes = 32;
// A second search starts at most one frame past the first one's end, and a block of frames
// from there still lies in the buffer.
static_assert(2 * (SearchEnd + 1) + 1 + Lanes <= 2 * audio::FramesPerBuffer);

// A channel's sample goes up from its previous one through the level: from at most the level to
// at least the level.
bool Rises(int16_t previous, int16_t sample, int16_t level) {
  return (sample > previous) & (sample >= level) & (previous <= level);
}

// Whether one of the channel's samples in block[0 .. Lanes) rises, each against the one two
// before. Kept to a mask and an or so that every build makes vector instructions of it.
bool AnyRises(const int16_t* block, int16_t level) {
  int16_t any = 0;
  for (int32_t lane = 0; lane < Lanes; ++lane) {
    const int16_t ofChannel = static_cast<int16_t>(1 - (lane & 1));
    any |= static_cast<int16_t>(-int16_t{Rises(block[lane - 2], block[lane], level)} & ofChannel);
  }
  return any != 0;
}

// The first frame from `from` to `last` whose sample rises through the level, -1 without one:
// a block of frames at a time, then one by one in the block that has it.
int32_t FirstRise(BufferFrames frames, Channel channel, int32_t level, int32_t from,
                  int32_t last) {
  // No sample reaches a level above the range, and none lies at or below one under it.
  using Limits = std::numeric_limits<int16_t>;
  if (level < Limits::min() || level > Limits::max()) return -1;
  const auto at = static_cast<int16_t>(level);
  for (int32_t block = from; block <= last; block += Lanes / 2) {
    if (!AnyRises(frames.data() + 2 * block + static_cast<int32_t>(channel), at)) continue;
    for (int32_t frame = block; frame <= last; ++frame) {
      if (Rises(Sample(frames, frame - 1, channel), Sample(frames, frame, channel), at)) {
        return frame;
      }
    }
    return -1;
  }
  return -1;
}

// Looks at one frame at least, from the frame after the last one looked at; a second search
// goes on from where the first stopped.
void SearchChannel(BufferFrames frames, Channel channel, int32_t level, int32_t& next,
                   TriggerResult& result) {
  const int32_t last = std::max(next, SearchEnd);
  const int32_t found = FirstRise(frames, channel, level, next, last);
  next = (found < 0 ? last : found) + 1;
  if (found >= 0 && next < SearchEnd) {
    result.TriggerStart = static_cast<uint16_t>(next);
    result.Synchronized = IndicatorColour::Yellow;
  }
}

}  // namespace

TriggerResult SearchTrigger(BufferFrames frames, const PanelSnapshot& panel, uint16_t maxLevel) {
  TriggerResult result;
  result.TriggerEnabled = panel.A.TriggerEnabled || panel.B.TriggerEnabled;
  if (!result.TriggerEnabled) return result;
  int32_t next = 1;
  if (panel.A.TriggerDown) {
    SearchChannel(frames, Channel::A, maxLevel - panel.A.TrigLevelPosition, next, result);
  }
  if (panel.B.TriggerDown) {
    SearchChannel(frames, Channel::B, maxLevel - panel.B.TrigLevelPosition, next, result);
  }
  if (result.TriggerStart + WindowLength >= audio::FramesPerBuffer) {
    result.TriggerStart = 0;
    result.Synchronized = IndicatorColour::ButtonFace;
  }
  return result;
}

}  // namespace measure
