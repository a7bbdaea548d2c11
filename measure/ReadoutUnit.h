#pragma once

#include <cstdint>

#include "measure/Calibration.h"
#include "measure/PassMode.h"

namespace measure {

// How a channel's counts become the readout's unit: the zero offset the pass subtracts, then
// volts per count when calibrated, else counts as they are.
struct ReadoutUnit {
  int32_t ZeroOffset = 0;
  double PerCount = 1.0;
  bool Calibrated = false;

  double Of(int64_t count) const { return static_cast<double>(count - ZeroOffset) * PerCount; }
};

inline ReadoutUnit UnitOf(const PassMode& pass, const ChannelMode& channel,
                          const Calibration& calibration) {
  if (!pass.Calibrated) return {channel.ZeroOffset, 1.0, false};
  return {channel.ZeroOffset, channel.Factor * calibration.VoltsPerCount, true};
}

}  // namespace measure
