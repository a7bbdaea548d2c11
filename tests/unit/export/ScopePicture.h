#pragma once

#include <QImage>

// What the scope shows: black screen, grey graticule, red centre lines, a yellow trace above
// and an aqua one below, and a solid block of each trace colour at opposite corners, large
// enough to keep its colour through JPEG. Every colour differs from its red/blue swap and the
// picture from its mirror image, so channel order and row order both show.
inline constexpr QRgb ScopeBlack = 0xFF000000;
inline constexpr QRgb ScopeGrey = 0xFF808080;
inline constexpr QRgb ScopeRed = 0xFFFF0000;
inline constexpr QRgb ScopeYellow = 0xFFFFFF00;
inline constexpr QRgb ScopeAqua = 0xFF00FFFF;

// Block corners: yellow at the top left, aqua at the bottom right, each 48 x 48.
inline constexpr int YellowBlockX = 16, YellowBlockY = 16;
inline constexpr int AquaBlockX = 448, AquaBlockY = 448;
inline constexpr int BlockSize = 48;

QImage ScopePicture();

// Far more than 256 colours: red across, green down, blue along the diagonal.
QImage GradientPicture();
