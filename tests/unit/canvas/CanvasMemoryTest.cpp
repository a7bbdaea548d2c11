/*
 * Checks that a canvas can draw in memory the caller supplies and go back to its own without
 * losing pixels. The tests compare buffer addresses to see where the canvas draws and pixels to
 * see what it drew. The memory is sized as OwnRowPixels times the number of rows and outlives its
 * use by the canvas.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/canvas/Canvas.h"

namespace {

constexpr int64_t Rows = Canvas::Size;

// Rows in memory are rowPixels apart, which need not equal the picture's width. The top byte of
// each memory pixel is forced to opaque, so only the colours count.
bool SamePicture(const QImage& image, const std::vector<QRgb>& memory, int64_t rowPixels) {
  for (int y = 0; y < Canvas::Size; ++y) {
    for (int x = 0; x < Canvas::Size; ++x) {
      if (image.pixel(x, y) != (memory[static_cast<size_t>(y * rowPixels + x)] | 0xff000000u)) {
        return false;
      }
    }
  }
  return true;
}

TEST(CanvasMemory, DrawsInTheMemoryGivenUntilItGoesBackToItsOwn) {
  Canvas picture;
  picture.SetBrushColour(qRgb(0, 0, 128));
  picture.FillRect(10, 10, 100, 60);
  const int64_t rowPixels = Canvas::OwnRowPixels();
  std::vector<QRgb> memory(static_cast<size_t>(rowPixels * Rows), 0);
  picture.DrawIn(memory.data(), rowPixels);
  EXPECT_EQ(picture.Image().constBits(), reinterpret_cast<const uchar*>(memory.data()));
  EXPECT_TRUE(SamePicture(picture.Image(), memory, rowPixels)) << "the picture moved whole";
  EXPECT_EQ(memory[static_cast<size_t>(20 * rowPixels + 20)] & 0xffffff, 0x000080u);

  picture.SetPenColour(qRgb(255, 255, 0));
  picture.MoveTo(0, 300);
  picture.LineTo(511, 300);
  EXPECT_EQ(memory[static_cast<size_t>(300 * rowPixels + 200)] & 0xffffff, 0xffff00u);

  // A copy held while the canvas draws again: the canvas draws in memory of its own, and the
  // given memory is left as it was.
  const QImage held = picture.Image();
  picture.MoveTo(0, 400);
  picture.LineTo(511, 400);
  EXPECT_NE(picture.Image().constBits(), reinterpret_cast<const uchar*>(memory.data()));
  // Still the white from before the second line, which went into the canvas's own memory.
  EXPECT_EQ(memory[static_cast<size_t>(400 * rowPixels + 200)] & 0xffffff, 0xffffffu);
  EXPECT_EQ(held.pixel(200, 400), qRgb(255, 255, 255));

  // Given the same memory again, the canvas brings along the line drawn while it was away.
  picture.DrawIn(memory.data(), rowPixels);
  EXPECT_TRUE(SamePicture(picture.Image(), memory, rowPixels));
  picture.DrawInOwnPixels();
  EXPECT_NE(picture.Image().constBits(), reinterpret_cast<const uchar*>(memory.data()));
  EXPECT_EQ(picture.Image().pixel(200, 400), qRgb(255, 255, 0));
  EXPECT_EQ(picture.Image().bytesPerLine(), rowPixels * static_cast<int64_t>(sizeof(QRgb)));
}

// A reset copies only what was drawn since the last one, wherever the picture moved meanwhile.
TEST(CanvasMemory, APictureMovedBetweenResetsIsPutBackWhole) {
  Canvas graticule;
  graticule.SetBrushColour(qRgb(0, 128, 128));
  graticule.FillRect(0, 0, Canvas::Size, Canvas::Size);
  Canvas picture;
  picture.CopyFrom(graticule);
  const int64_t rowPixels = Canvas::OwnRowPixels();
  std::vector<QRgb> memory(static_cast<size_t>(rowPixels * Rows), 0);
  picture.DrawIn(memory.data(), rowPixels);
  picture.SetPenColour(qRgb(255, 255, 0));
  picture.MoveTo(0, 0);
  picture.LineTo(511, 511);
  picture.CopyFrom(graticule);
  // Compares the graticule with the memory itself, so the reset must have written there.
  EXPECT_TRUE(SamePicture(graticule.Image(), memory, rowPixels));
}

}  // namespace
