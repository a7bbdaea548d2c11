#pragma once

#include <cstdint>

#include "measure/BufferFrames.h"
#include "measure/PanelSnapshot.h"

namespace measure {

enum class IndicatorColour { ButtonFace, Yellow };

struct TriggerResult {
  uint16_t TriggerStart = 0;    // first displayed frame
  bool TriggerEnabled = false;  // also the enabled state of Synchronized
  IndicatorColour Synchronized = IndicatorColour::ButtonFace;
};

// Finds the first rising edge of the selected source through its level (MaxLevel minus the
// slider position), compared with the raw samples. Only a crossing on frames 1 .. 3582 counts,
// so that a whole window follows it; the window then starts on the frame after the crossing.
TriggerResult SearchTrigger(BufferFrames frames, const PanelSnapshot& panel, uint16_t maxLevel);

}  // namespace measure
