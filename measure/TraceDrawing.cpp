#include "measure/TraceDrawing.h"

#include <algorithm>
#include <cmath>

#include "measure/TraceColours.h"

namespace {

constexpr int32_t TraceBaseline = 256;
// Far beyond the picture, yet small enough that no step of the mapping overflows, whatever
// calibration factor the settings hold.
constexpr double FarOffPicture = 1 << 24;

struct Point {
  int32_t X = 0;
  int32_t Y = 0;
};

void Segment(Canvas& picture, QRgb colour, Point from, Point to) {
  picture.SetPenColour(colour);
  picture.MoveTo(from.X, from.Y);
  picture.LineTo(to.X, to.Y);
}

}  // namespace

int32_t TraceY(int16_t sample, const TraceChannel& channel, bool rawDataDown) {
  const int64_t counts = int64_t{sample} - channel.ZeroOffset;
  const double scaled = rawDataDown ? static_cast<double>(counts * 240) / 32767.0
                                    : static_cast<double>(counts) * channel.TraceScale;
  // Clamped before rounding, so that the rounding (to nearest, ties to even) always fits.
  const double bounded = std::isnan(scaled) ? 0.0 : std::clamp(scaled, -FarOffPicture, FarOffPicture);
  const int64_t deflection = std::llrint(bounded);
  const int64_t drawn = -deflection * (100 - channel.Gain) / 100;
  return static_cast<int32_t>(TraceBaseline + channel.ZeroShift + drawn);
}

void ResetPicture(Canvas& picture, const Canvas& graticuleBitmap, bool holdDown) {
  if (!holdDown) picture.CopyFrom(graticuleBitmap);
}

void DrawTraces(Canvas& picture, BufferFrames frames, uint16_t triggerStart,
                const TraceView& view) {
  if (view.HoldDown || triggerStart >= capture::FramesPerBuffer) return;
  const auto pointAt = [&](int32_t frame, Channel channel, const TraceChannel& trace) {
    return Point{frame - triggerStart,
                 TraceY(Sample(frames, frame, channel), trace, view.RawDataDown)};
  };
  Point previousA = pointAt(triggerStart, Channel::A, view.A);
  Point previousB = pointAt(triggerStart, Channel::B, view.B);
  // A window that would run past the buffer ends with the buffer's last frame.
  const int32_t lastFrame = std::min(triggerStart + WindowLength, capture::FramesPerBuffer - 1);
  for (int32_t frame = triggerStart; frame <= lastFrame; ++frame) {
    const Point a = pointAt(frame, Channel::A, view.A);
    const Point b = pointAt(frame, Channel::B, view.B);
    if (view.A.SwitchDown) Segment(picture, TraceColourA, previousA, a);
    if (view.B.SwitchDown) Segment(picture, TraceColourB, previousB, b);
    previousA = a;
    previousB = b;
  }
}
