#pragma once

#include <QRgb>

namespace canvas {

// The colours of the classic desktop palette by their names there; the panel, the picture and
// the traces take theirs from here.
inline constexpr QRgb ClRed = qRgb(255, 0, 0);
inline constexpr QRgb ClGreen = qRgb(0, 128, 0);
inline constexpr QRgb ClLime = qRgb(0, 255, 0);
inline constexpr QRgb ClYellow = qRgb(255, 255, 0);
inline constexpr QRgb ClAqua = qRgb(0, 255, 255);
inline constexpr QRgb ClTeal = qRgb(0, 128, 128);
inline constexpr QRgb ClMoneyGreen = qRgb(192, 220, 192);

}  // namespace canvas
