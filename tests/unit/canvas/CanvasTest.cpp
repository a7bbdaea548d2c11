/*
 * Checks the canvas by reading back what it drew: the tests draw on new, white canvases, then look
 * at single pixels, count a colour over the whole picture or compare whole images. Single pixels
 * say where colour must be, and the count shows that nothing else was touched, so the two belong
 * together. Lines take the pen's colour and width, fills and the box behind text take the brush
 * colour. The pen's place carries over from one LineTo to the next, so the order of calls on a
 * canvas matters.
 */
#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include <QFont>

namespace {

constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Ink = qRgb(200, 0, 50);

// Compares exact values over all 512 x 512 pixels, so a pixel blended at the edge of a letter or
// line would not be counted.
int CountPixels(const canvas::Canvas& canvas, QRgb colour) {
  int count = 0;
  for (int y = 0; y < canvas::Canvas::Size; ++y) {
    for (int x = 0; x < canvas::Canvas::Size; ++x) count += canvas.Pixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failed case would be printed as the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CanvasLine : public testing::TestWithParam<LineCase> {};

TEST_P(CanvasLine, SetsTheStartPointAndOnePixelPerStepButNotTheEndPoint) {
  const LineCase line = GetParam();
  canvas::Canvas canvas;
  canvas.SetPenColour(Ink);
  canvas.MoveTo(line.x0, line.y0);
  canvas.LineTo(line.x1, line.y1);

  EXPECT_EQ(canvas.Pixel(line.x0, line.y0), Ink);
  EXPECT_EQ(canvas.Pixel(line.x1, line.y1), White);
  // The longer axis gives the number of steps. Steep moves 3 across and 80 up, so it sets 80
  // pixels; OneStep sets just its start point.
  EXPECT_EQ(CountPixels(canvas, Ink),
            std::max(std::abs(line.x1 - line.x0), std::abs(line.y1 - line.y0)));
}

INSTANTIATE_TEST_SUITE_P(
    Directions, CanvasLine,
    testing::Values(LineCase{"Right", 10, 20, 30, 20}, LineCase{"Left", 30, 20, 10, 20},
                    LineCase{"Down", 5, 5, 5, 100}, LineCase{"Up", 5, 100, 5, 5},
                    LineCase{"Diagonal", 0, 0, 50, 50}, LineCase{"Shallow", 0, 0, 40, 7},
                    LineCase{"Steep", 100, 100, 103, 20}, LineCase{"OneStep", 7, 7, 8, 8}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CanvasTest, APolylineSetsEveryJointOnceAndAZeroLengthLineNothing) {
  canvas::Canvas canvas;
  canvas.SetPenColour(Ink);
  canvas.MoveTo(10, 10);
  canvas.LineTo(10, 10);
  EXPECT_EQ(CountPixels(canvas, Ink), 0);

  // The pen still stands at (10, 10). Ten steps across and twenty down make 30 pixels; the joint
  // counts once because the first segment leaves out its end.
  canvas.LineTo(20, 10);
  canvas.LineTo(20, 30);
  EXPECT_EQ(canvas.Pixel(20, 10), Ink);  // drawn by the second segment
  EXPECT_EQ(canvas.Pixel(20, 30), White);
  EXPECT_EQ(CountPixels(canvas, Ink), 30);
}

TEST(CanvasTest, LinesAreClippedAtTheEdgesHoweverFarTheyReach) {
  canvas::Canvas canvas;
  canvas.SetPenColour(Ink);
  canvas.MoveTo(-100, 300);
  canvas.LineTo(600, 300);
  EXPECT_EQ(canvas.Pixel(0, 300), Ink);
  EXPECT_EQ(canvas.Pixel(511, 300), Ink);
  EXPECT_EQ(CountPixels(canvas, Ink), 512);

  // One column across, the way a trace with an absurd scale steps from frame to frame.
  canvas::Canvas steep;
  steep.SetPenColour(Ink);
  // The rows differ by 4,000,000,000, more than a signed 32-bit int holds, so the distance needs a
  // wider type. Halfway down the line is row 0: rows 511 to 1 come just before the change of
  // column, and row 0, on the tie itself, must still fall in column 40.
  steep.MoveTo(40, 2'000'000'000);
  steep.LineTo(41, -2'000'000'000);
  for (int y = 0; y < canvas::Canvas::Size; ++y) EXPECT_EQ(steep.Pixel(40, y), Ink) << y;
  EXPECT_EQ(CountPixels(steep, Ink), 512);
}

TEST(CanvasTest, AWidePenCoversTheRowAboveAndTheRowOfTheLine) {
  canvas::Canvas canvas;
  canvas.SetPenColour(Ink);
  canvas.SetPenWidth(2);
  canvas.MoveTo(0, 256);
  // Ends one past the last column because the end point is not drawn. Ending at 511 would leave
  // column 511 empty, as the square around point 510 covers only columns 509 and 510.
  canvas.LineTo(canvas::Canvas::Size, 256);
  for (int x = 0; x < canvas::Canvas::Size; ++x) {
    EXPECT_EQ(canvas.Pixel(x, 255), Ink);
    EXPECT_EQ(canvas.Pixel(x, 256), Ink);
  }
  EXPECT_EQ(CountPixels(canvas, Ink), 2 * canvas::Canvas::Size);
}

// A wide pen sets the square of its width around every point of the one-pixel line, and
// nothing else: shallow, steep, diagonal and reversed lines, odd and even widths.
TEST(CanvasTest, AWidePenSetsTheSquareAroundEveryPointOfTheLine) {
  const LineCase lines[] = {{"shallow", 20, 30, 400, 90},   {"steep", 100, 20, 130, 480},
                            {"diagonal", 50, 50, 300, 300}, {"back up", 450, 400, 30, 10},
                            {"column", 200, 480, 200, 40},  {"step", 60, 100, 61, 300}};
  for (const LineCase& line : lines) {
    canvas::Canvas thin;
    thin.SetPenColour(Ink);
    thin.MoveTo(line.x0, line.y0);
    thin.LineTo(line.x1, line.y1);
    for (int width : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << line.name << ", width " << width);
      canvas::Canvas expected;
      expected.SetBrushColour(Ink);
      for (int y = 0; y < canvas::Canvas::Size; ++y) {
        for (int x = 0; x < canvas::Canvas::Size; ++x) {
          // The whole-number division puts the extra pixel of an even width on the left and top:
          // around x = 100, width 2 covers 99 to 100, width 3 covers 99 to 101 and width 4 covers
          // 98 to 101.
          const int left = x - width / 2;
          if (thin.Pixel(x, y) == Ink) expected.FillRect(left, y - width / 2, left + width,
                                                         y - width / 2 + width);
        }
      }
      canvas::Canvas wide;
      wide.SetPenColour(Ink);
      wide.SetPenWidth(width);
      wide.MoveTo(line.x0, line.y0);
      wide.LineTo(line.x1, line.y1);
      ASSERT_EQ(wide.Image(), expected.Image());
    }
  }
}

TEST(CanvasTest, FillRectLeavesOutTheRightAndBottomEdgesAndClips) {
  canvas::Canvas canvas;
  canvas.SetBrushColour(Ink);
  canvas.FillRect(10, 20, 13, 24);
  EXPECT_EQ(canvas.Pixel(10, 20), Ink);
  EXPECT_EQ(canvas.Pixel(12, 23), Ink);
  EXPECT_EQ(canvas.Pixel(13, 20), White);
  EXPECT_EQ(canvas.Pixel(10, 24), White);
  EXPECT_EQ(CountPixels(canvas, Ink), 3 * 4);

  canvas::Canvas whole;
  whole.SetBrushColour(Ink);
  whole.FillRect(-50, -50, 600, 600);
  EXPECT_EQ(CountPixels(whole, Ink), canvas::Canvas::Size * canvas::Canvas::Size);

  canvas::Canvas empty;
  empty.SetBrushColour(Ink);
  // The right edge lies left of the left edge. Such a rectangle is empty; its edges are not
  // swapped to make one that can be filled.
  empty.FillRect(30, 30, 20, 40);
  EXPECT_EQ(CountPixels(empty, Ink), 0);
}

TEST(CanvasTest, TextOutDrawsOnAnOpaqueBoxOfTheBrushColourFromItsTopLeftCorner) {
  constexpr QRgb Box = qRgb(0, 128, 128);
  constexpr QRgb Letters = qRgb(255, 255, 0);
  canvas::Canvas canvas;
  QFont font;
  font.setPixelSize(11);
  // Without smoothing, each pixel of the box is exactly one of the two colours, which the sum at
  // the end of the test relies on.
  font.setStyleStrategy(QFont::NoAntialias);
  canvas.SetFont(font);
  canvas.SetBrushColour(Box);
  canvas.SetFontColour(Letters);

  const QRect box = canvas.TextOut(100, 50, QStringLiteral(" Ya = 0.15 V/div "));

  EXPECT_EQ(box.topLeft(), QPoint(100, 50));
  EXPECT_GT(box.width(), 40);
  EXPECT_GE(box.height(), 11);
  EXPECT_EQ(canvas.Pixel(100, 50), Box);
  // QRect's right() and bottom() name the last column and row inside the box, so the pixels
  // outside it are one further on.
  EXPECT_EQ(canvas.Pixel(box.right(), box.bottom()), Box);
  EXPECT_EQ(canvas.Pixel(99, 50), White);
  EXPECT_EQ(canvas.Pixel(100, 49), White);
  EXPECT_EQ(canvas.Pixel(box.right() + 1, box.bottom()), White);
  EXPECT_EQ(canvas.Pixel(box.right(), box.bottom() + 1), White);
  EXPECT_GT(CountPixels(canvas, Letters), 20);
  EXPECT_EQ(CountPixels(canvas, Box) + CountPixels(canvas, Letters), box.width() * box.height());
}

TEST(CanvasTest, ANewCanvasIsWhiteAndCopyFromTakesEveryPixel) {
  canvas::Canvas source;
  EXPECT_EQ(CountPixels(source, White), canvas::Canvas::Size * canvas::Canvas::Size);
  source.SetBrushColour(Ink);
  source.FillRect(0, 0, 100, 512);

  canvas::Canvas target;
  target.CopyFrom(source);
  EXPECT_EQ(target.Image(), source.Image());

  // Drawing on the source after the copy shows that the target holds a picture of its own.
  source.FillRect(200, 0, 300, 512);
  EXPECT_EQ(target.Pixel(250, 0), White);
}

// An image taken from the canvas shares its pixels until the canvas draws again: the canvas must
// then draw on pixels of its own, whose rows may lie closer together, and the image keep what it
// showed.
TEST(CanvasTest, AnImageTakenFromTheCanvasKeepsWhatItShowedWhileTheCanvasDrawsOn) {
  const auto draw = [](canvas::Canvas& canvas) {
    canvas.SetPenColour(Ink);
    canvas.MoveTo(3, 500);
    canvas.LineTo(509, 7);
    const std::vector<int32_t> ys = {10, 400, 11, 300};
    canvas.DrawColumnLines(200, std::vector<canvas::Canvas::ColumnLine>{{Ink, ys}});
    canvas.SetBrushColour(Ink);
    canvas.FillRect(20, 30, 40, 50);
  };
  canvas::Canvas alone;
  draw(alone);
  canvas::Canvas shared;
  // The image has to stay alive while the canvas draws; a temporary would be gone by then and the
  // pixels no longer shared.
  const QImage taken = shared.Image();
  draw(shared);
  EXPECT_EQ(shared.Image(), alone.Image());
  EXPECT_EQ(taken.pixel(20, 30), White);
  EXPECT_EQ(taken.pixel(200, 10), White);

  // Copies between canvases whose rows lie apart differently.
  canvas::Canvas back;
  back.CopyFrom(shared);
  EXPECT_EQ(back.Image(), alone.Image());
  // Holding this image makes the next CopyFrom write to a canvas whose pixels are shared, the same
  // case as above but for a copy instead of a drawing.
  const QImage held = back.Image();
  canvas::Canvas plain;
  back.CopyFrom(plain);
  EXPECT_EQ(back.Image(), plain.Image());
  EXPECT_EQ(held, alone.Image());
}

}  // namespace
