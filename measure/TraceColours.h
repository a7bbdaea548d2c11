#pragma once

#include <QRgb>

// Each channel's trace and its scale legend share one colour.
inline constexpr QRgb TraceColourA = qRgb(255, 255, 0);  // yellow
inline constexpr QRgb TraceColourB = qRgb(0, 255, 255);  // aqua
