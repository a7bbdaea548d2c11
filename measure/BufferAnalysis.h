#pragma once

#include <cstdint>
#include <string>

#include "measure/BufferFrames.h"
#include "measure/Calibration.h"
#include "measure/PanelSnapshot.h"
#include "measure/PassMode.h"
#include "measure/TriggerSearch.h"

namespace measure {

struct ChannelResult {
  double Value = 0.0;         // mean (AC: of the magnitudes), volts when calibrated, else counts
  double Frequency = 0.0;     // whole hertz; 0 below two crossings
  std::string Display;        // caption of DisplayL / DisplayR
  std::string FrequencyText;  // caption of LFrequency / RFrequency
};

struct AnalysisResult {
  PassMode Mode;  // TraceScale, zero offset and UnitLetter of each channel
  TriggerResult Trigger;
  ChannelResult A;
  ChannelResult B;
};

// One whole pass over a filled buffer: mode set-up, trigger search, readout values and the four
// readout texts. The sums run over the whole buffer whatever the channel switches and the trace
// window; a channel's frequency counter counts rising crossings of 1000 raw counts while its
// switch and its "Hz" button are down. The traces are drawn apart from it, from the same frames,
// Trigger.TriggerStart and Mode.
AnalysisResult AnalyseBuffer(BufferFrames frames, const PanelSnapshot& panel,
                             const Calibration& calibration, uint32_t sampleRate,
                             char decimalSeparator);

}  // namespace measure
