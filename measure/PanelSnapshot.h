#pragma once

#include <cstdint>

namespace measure {

// The front-panel controls of one channel as a buffer pass reads them. The window fills it from
// its controls; nothing changes during a pass.
struct ChannelPanel {
  int32_t Range = 1;              // tag of the pressed range button: 1 "0.3V" .. 4 "3A"
  bool SwitchDown = true;         // ChA / ChB
  bool HzDown = true;             // ACactiveL / ACactiveR: AC reading and frequency counter
  bool TriggerDown = false;       // TriggerL / TriggerR pressed
  bool TriggerEnabled = false;    // TriggerL / TriggerR enabled
  int32_t TrigLevelPosition = 0;  // TrigLevelL / TrigLevelR, 0 at the top .. 16000
};

struct PanelSnapshot {
  ChannelPanel A;
  ChannelPanel B;
  bool Hold = false;
  bool RawMode = false;
};

}  // namespace measure
