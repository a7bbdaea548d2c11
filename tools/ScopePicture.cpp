/*
 * Draws one buffer of frames as a scope picture in memory. DrawScopePicture draws the graticule
 * first, with the time base that TimeBaseCaptionFor picks, then runs scope::BufferPass with the
 * same two canvases and returns the image with any legend failure.
 */
#include "tools/ScopePicture.h"

#include <array>

#include "scope/BufferPass.h"

namespace tools {

namespace {

constexpr uint32_t WidestDivision = 60;

struct TimeBase {
  uint32_t MsPerDivision;
  uint32_t SampleRate;
};
constexpr std::array<TimeBase, 4> PanelTimeBases{{{1, 44100}, {3, 16000}, {10, 6000}, {30, 2000}}};

}  // namespace

QString TimeBaseCaptionFor(uint32_t sampleRate) {
  for (const TimeBase& base : PanelTimeBases) {
    if (base.SampleRate == sampleRate) return QString::number(base.MsPerDivision);
  }
  uint32_t chosen = PanelTimeBases.front().MsPerDivision;
  for (const TimeBase& base : PanelTimeBases) {
    // Both sides are pixels times 1000, in 64 bits so that a high rate cannot overflow. At 8000
    // Hz, 3 ms gives 24000 and 10 ms gives 80000 against 60000, so 3 is chosen.
    if (uint64_t{base.MsPerDivision} * sampleRate <= WidestDivision * 1000) {
      chosen = base.MsPerDivision;
    }
  }
  return QString::number(chosen);
}

ScopePicture DrawScopePicture(measure::BufferFrames frames, const PanelChoice& choice,
                              const measure::Calibration& calibration, uint32_t sampleRate,
                              char decimalSeparator) {
  const measure::PanelSnapshot& panel = choice.Panel;
  scope::GraticuleInputs inputs;
  inputs.TimeBaseCaption = TimeBaseCaptionFor(sampleRate);
  inputs.SampleRate = sampleRate;
  inputs.LabelA = calibration.LabelL[panel.A.Range];
  inputs.LabelB = calibration.LabelR[panel.B.Range];
  inputs.DecimalSeparator = decimalSeparator;

  canvas::Canvas picture;
  canvas::Canvas graticuleBitmap;
  ScopePicture drawn;
  drawn.Failure = scope::DrawGraticule(picture, graticuleBitmap, inputs);
  scope::TraceControls traces;
  traces.RawDataDown = choice.RawDataDown;
  scope::BufferPass(frames, panel, traces, calibration, sampleRate, decimalSeparator, picture,
                    graticuleBitmap);
  // A deep copy, independent of the canvas that ends with this function.
  drawn.Image = picture.Image().copy();
  return drawn;
}

}  // namespace tools
