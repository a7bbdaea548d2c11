#pragma once

#include <cstdint>

#include "measure/Calibration.h"
#include "measure/PanelSnapshot.h"

namespace measure {

// How one pass reads a channel: calibrated (volts, the range's factor, the configured zero
// offset) or raw (counts, factor 1, no offset).
struct ChannelMode {
  double Factor = 1.0;
  double TraceScale = 0.0;  // trace pixels per count
  int32_t ZeroOffset = 0;
  int32_t Precision = 5;
  int32_t Decimals = 0;
  char UnitLetter = ' ';
};

struct PassMode {
  bool Calibrated = false;
  ChannelMode A;
  ChannelMode B;
};

// The first step of every pass, run even for a buffer that turns out not to be done. The
// configured zero offsets are only read: a raw pass uses 0 without clearing them, so calibrated
// readings are right again after a look at raw data. In calibrated mode each channel's Range
// must be 1..4.
PassMode SetUpMode(const PanelSnapshot& panel, const Calibration& calibration);

}  // namespace measure
