/*
 * Draws two fixed 512 x 512 test images pixel by pixel, so that repeated calls return equal
 * pictures.
 */
#include "ScopePicture.h"

#include <cmath>

namespace {

void FillBlock(QImage& picture, int left, int top, QRgb colour) {
  for (int y = top; y < top + BlockSize; ++y) {
    for (int x = left; x < left + BlockSize; ++x) picture.setPixel(x, y, colour);
  }
}

}  // namespace

QImage ScopePicture() {
  QImage picture(512, 512, QImage::Format_RGB32);
  picture.fill(ScopeBlack);
  for (int i = 0; i < 512; ++i) {
    for (int line = 0; line < 512; line += 64) {
      if (i % 4 == 0) {
        picture.setPixel(line, i, ScopeGrey);
        picture.setPixel(i, line, ScopeGrey);
      }
    }
    picture.setPixel(256, i, ScopeRed);
    picture.setPixel(i, 256, ScopeRed);
    const double phase = i / 40.0;
    // A swing of 60 pixels keeps the yellow trace in rows 68 to 188 and the aqua one in 324 to
    // 444, clear of both blocks.
    picture.setPixel(i, 128 + static_cast<int>(std::lround(60 * std::sin(phase))), ScopeYellow);
    picture.setPixel(i, 384 + static_cast<int>(std::lround(60 * std::cos(phase))), ScopeAqua);
  }
  // Filled after the loop, because graticule lines run along row and column 448, the aqua block's
  // first.
  FillBlock(picture, YellowBlockX, YellowBlockY, ScopeYellow);
  FillBlock(picture, AquaBlockX, AquaBlockY, ScopeAqua);
  return picture;
}

QImage GradientPicture() {
  QImage picture(512, 512, QImage::Format_RGB32);
  for (int y = 0; y < 512; ++y) {
    // The largest values still fit a byte: (511 + 511) / 4 is 255.
    for (int x = 0; x < 512; ++x) picture.setPixel(x, y, qRgb(x / 2, y / 2, (x + y) / 4));
  }
  return picture;
}
