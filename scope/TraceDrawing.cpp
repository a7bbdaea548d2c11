#include "scope/TraceDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "scope/TraceColours.h"

namespace scope {

namespace {

constexpr int32_t TraceBaseline = 256;
// Far beyond the picture, yet small enough that no step of the mapping overflows, whatever
// calibration factor the settings hold.
constexpr double FarOffPicture = 1 << 24;
// Added to a value of at most 2^51, it leaves no binary digits below the units: the addition
// itself rounds to the nearest integer, ties to even, as llrint does, without a library call.
constexpr double RoundingShift = 0x1.8p52;

// The row of a sample, here where the pass's loop can have it inline.
inline int32_t RowOf(int16_t sample, const TraceChannel& channel, bool rawDataDown) {
  const int64_t counts = int64_t{sample} - channel.ZeroOffset;
  const double scaled = rawDataDown ? static_cast<double>(counts * 240) / 32767.0
                                    : static_cast<double>(counts) * channel.TraceScale;
  // Clamped before rounding, so that the rounding (to nearest, ties to even) always fits.
  const double bounded =
      std::isnan(scaled) ? 0.0 : std::clamp(scaled, -FarOffPicture, FarOffPicture);
  const auto deflection = static_cast<int64_t>((bounded + RoundingShift) - RoundingShift);
  const int64_t drawn = -deflection * (100 - channel.Gain) / 100;
  return static_cast<int32_t>(TraceBaseline + channel.ZeroShift + drawn);
}

}  // namespace

int32_t TraceY(int16_t sample, const TraceChannel& channel, bool rawDataDown) {
  return RowOf(sample, channel, rawDataDown);
}

void ResetPicture(canvas::Canvas& picture, const canvas::Canvas& graticuleBitmap, bool holdDown) {
  if (!holdDown) picture.CopyFrom(graticuleBitmap);
}

void DrawTraces(canvas::Canvas& picture, measure::BufferFrames frames, uint16_t triggerStart,
                const TraceView& view) {
  if (view.HoldDown || triggerStart >= audio::FramesPerBuffer) return;
  // A window that would run past the buffer ends with the buffer's last frame.
  const int32_t points =
      std::min<int32_t>(measure::WindowLength, audio::FramesPerBuffer - 1 - triggerStart) + 1;
  std::array<std::array<int32_t, measure::WindowLength + 1>, 2> ys;
  std::array<canvas::Canvas::ColumnLine, 2> lines;
  size_t drawn = 0;
  const auto add = [&](measure::Channel channel, const TraceChannel& trace, QRgb colour) {
    if (!trace.SwitchDown) return;
    std::array<int32_t, measure::WindowLength + 1>& y = ys[drawn];
    for (int32_t point = 0; point < points; ++point) {
      y[static_cast<size_t>(point)] =
          RowOf(measure::Sample(frames, triggerStart + point, channel), trace, view.RawDataDown);
    }
    lines[drawn++] = {colour, std::span<const int32_t>(y.data(), static_cast<size_t>(points))};
  };
  add(measure::Channel::A, view.A, TraceColourA);
  add(measure::Channel::B, view.B, TraceColourB);
  picture.DrawColumnLines(0, std::span<const canvas::Canvas::ColumnLine>(lines.data(), drawn));
}

}  // namespace scope
