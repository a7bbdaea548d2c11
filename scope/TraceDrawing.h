#pragma once

#include <cstdint>

#include "measure/BufferFrames.h"
#include "platform/canvas/Canvas.h"

namespace scope {

// One channel's trace as a pass draws it.
struct TraceChannel {
  bool SwitchDown = true;   // ChA / ChB
  int32_t ZeroOffset = 0;   // the offset the pass subtracts, 0 in raw mode
  double TraceScale = 0.0;  // pixels per count while RawData is up
  int32_t ZeroShift = 0;    // LZero / RZero, -128 .. 128; positive moves the trace down
  int32_t Gain = 0;         // LGain / RGain, 0 for the full trace .. 100 for a flat line
};

struct TraceView {
  TraceChannel A;
  TraceChannel B;
  bool RawDataDown = false;  // the button, not the pass mode, chooses 240 pixels per 32767
  bool HoldDown = false;
};

// The y of a sample on the picture; positive samples go up from the channel's zero line.
int32_t TraceY(int16_t sample, const TraceChannel& channel, bool rawDataDown);

// Each buffer starts from the bare graticule, unless the picture is held.
void ResetPicture(canvas::Canvas& picture, const canvas::Canvas& graticuleBitmap, bool holdDown);

// Both traces through the frames triggerStart .. triggerStart + WindowLength, one column per
// frame, segment by segment with A's before B's so that B covers A where they meet. Nothing is
// drawn while the picture is held.
void DrawTraces(canvas::Canvas& picture, measure::BufferFrames frames, uint16_t triggerStart,
                const TraceView& view);

}  // namespace scope
