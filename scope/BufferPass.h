#pragma once

#include <cstdint>

#include "measure/BufferAnalysis.h"
#include "scope/TraceDrawing.h"
#include "platform/canvas/Canvas.h"

namespace scope {

// A channel's trace sliders: they move the trace on the picture and change no readout.
struct TraceSliders {
  int32_t ZeroShift = 0;  // LZero / RZero
  int32_t Gain = 0;       // LGain / RGain
};

// The controls that only the traces read.
struct TraceControls {
  TraceSliders A;
  TraceSliders B;
  bool RawDataDown = false;  // the button, not the pass mode, chooses the raw trace scale
};

// How a pass draws one channel's trace, from the panel, the pass mode and the sliders; the
// analyser's XY view draws with the same.
TraceChannel TraceChannelOf(const measure::ChannelPanel& panel, const measure::ChannelMode& mode,
                            const TraceSliders& sliders);

// One pass over a filled buffer, the same for every consumer: the picture back to the bare
// graticule, the analysis, then both traces from the trigger start in the scale of the pass
// mode. A held panel keeps its picture untouched; the readouts are measured all the same.
measure::AnalysisResult BufferPass(measure::BufferFrames frames,
                                   const measure::PanelSnapshot& panel, const TraceControls& traces,
                                   const measure::Calibration& calibration, uint32_t sampleRate,
                                   char decimalSeparator, canvas::Canvas& picture,
                                   const canvas::Canvas& graticuleBitmap);

}  // namespace scope
