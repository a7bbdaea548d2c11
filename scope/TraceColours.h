#pragma once

#include "platform/canvas/ClassicColours.h"

namespace scope {

// Each channel's trace and its scale legend share one colour.
inline constexpr QRgb TraceColourA = canvas::ClYellow;
inline constexpr QRgb TraceColourB = canvas::ClAqua;

}  // namespace scope
