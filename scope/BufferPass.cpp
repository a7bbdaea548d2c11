/*
 * Runs one buffer through the display: the picture is reset, the buffer is analysed, and the
 * traces are drawn from what the analysis found. The analysis comes before the drawing because its
 * result supplies the trigger start and each channel's offset and scale.
 */
#include "scope/BufferPass.h"

namespace scope {

TraceChannel TraceChannelOf(const measure::ChannelPanel& panel, const measure::ChannelMode& mode,
                            const TraceSliders& sliders) {
  return {panel.SwitchDown, mode.ZeroOffset, mode.TraceScale, sliders.ZeroShift, sliders.Gain};
}

measure::AnalysisResult BufferPass(measure::BufferFrames frames,
                                   const measure::PanelSnapshot& panel, const TraceControls& traces,
                                   const measure::Calibration& calibration, uint32_t sampleRate,
                                   char decimalSeparator, canvas::Canvas& picture,
                                   const canvas::Canvas& graticuleBitmap) {
  ResetPicture(picture, graticuleBitmap, panel.Hold);
  const measure::AnalysisResult result =
      measure::AnalyseBuffer(frames, panel, calibration, sampleRate, decimalSeparator);
  TraceView view;
  view.A = TraceChannelOf(panel.A, result.Mode.A, traces.A);
  view.B = TraceChannelOf(panel.B, result.Mode.B, traces.B);
  view.RawDataDown = traces.RawDataDown;
  // Both the reset and DrawTraces get the same hold flag, so a held picture is neither cleared nor
  // drawn over.
  view.HoldDown = panel.Hold;
  DrawTraces(picture, frames, result.Trigger.TriggerStart, view);
  return result;
}

}  // namespace scope
