#include "measure/TriggerSearch.h"

namespace {

constexpr int32_t SearchEnd = capture::FramesPerBuffer - WindowLength;

// Where the search stands; a second search goes on from where the first stopped.
struct SearchCursor {
  int32_t next = 1;
  int32_t current = 0;
};

void SearchChannel(BufferFrames frames, Channel channel, int32_t level, SearchCursor& cursor,
                   TriggerResult& result) {
  int32_t previous = 0;
  int32_t sample = 0;
  do {
    previous = Sample(frames, cursor.current, channel);
    cursor.current = cursor.next++;
    sample = Sample(frames, cursor.current, channel);
  } while (!(sample > previous && sample >= level && previous <= level) &&
           cursor.next <= SearchEnd);
  if (cursor.next < SearchEnd) {
    result.TriggerStart = static_cast<uint16_t>(cursor.next);
    result.Synchronized = IndicatorColour::Yellow;
  }
}

}  // namespace

TriggerResult SearchTrigger(BufferFrames frames, const PanelSnapshot& panel, uint16_t maxLevel) {
  TriggerResult result;
  result.TriggerEnabled = panel.A.TriggerEnabled || panel.B.TriggerEnabled;
  if (!result.TriggerEnabled) return result;
  SearchCursor cursor;
  if (panel.A.TriggerDown) {
    SearchChannel(frames, Channel::A, maxLevel - panel.A.TrigLevelPosition, cursor, result);
  }
  if (panel.B.TriggerDown) {
    SearchChannel(frames, Channel::B, maxLevel - panel.B.TrigLevelPosition, cursor, result);
  }
  if (result.TriggerStart + WindowLength >= capture::FramesPerBuffer) {
    result.TriggerStart = 0;
    result.Synchronized = IndicatorColour::ButtonFace;
  }
  return result;
}
