#include <gtest/gtest.h>

#include <QFont>
#include <QImage>

#include "platform/canvas/Canvas.h"

// The screen copy of a canvas for a high-density screen: drawn sharp at its density, while the
// picture itself stays what a canvas without one holds.
namespace {

constexpr QRgb Ink = qRgb(200, 0, 50);
constexpr QRgb Back = qRgb(0, 128, 128);

// A bit of everything the scope draws: a filled face, lines of two widths, far ends, text.
void Draw(canvas::Canvas& canvas) {
  canvas.SetBrushColour(Back);
  canvas.FillRect(0, 0, canvas::Canvas::Size, canvas::Canvas::Size);
  canvas.SetPenColour(Ink);
  canvas.MoveTo(10, 100);
  canvas.LineTo(50, 100);
  canvas.SetPenWidth(2);
  canvas.MoveTo(0, 256);
  canvas.LineTo(512, 256);
  canvas.SetPenWidth(1);
  canvas.MoveTo(300, 300);
  canvas.LineTo(300, 1 << 24);  // traces far off the picture
  canvas.MoveTo(400, -(1 << 24));
  canvas.LineTo(400, 40);
  QFont font;
  font.setPixelSize(11);
  canvas.SetFont(font);
  canvas.SetFontColour(Ink);
  canvas.TextOut(20, 9, " X  = 1 ms/div ");
}

TEST(CanvasScreen, ThePictureIsTheSameWithOrWithoutAScreenCopy) {
  canvas::Canvas plain;
  canvas::Canvas sharp;
  sharp.SetScreenScale(2);
  Draw(plain);
  Draw(sharp);
  EXPECT_EQ(sharp.Image(), plain.Image());
  EXPECT_EQ(&plain.ScreenImage(), &plain.Image());
}

TEST(CanvasScreen, LinesAreDrawnAtTheScreensDensity) {
  canvas::Canvas canvas;
  canvas.SetScreenScale(2);
  Draw(canvas);
  const QImage& screen = canvas.ScreenImage();
  ASSERT_EQ(screen.size(), QSize(1024, 1024));
  EXPECT_EQ(screen.devicePixelRatio(), 2);
  // The one-pixel line of row 100 covers device rows 200 and 201 and nothing beside them.
  for (int x = 24; x < 96; ++x) {
    EXPECT_EQ(screen.pixel(x, 200), Ink) << x;
    EXPECT_EQ(screen.pixel(x, 201), Ink) << x;
    EXPECT_EQ(screen.pixel(x, 199), Back) << x;
    EXPECT_EQ(screen.pixel(x, 202), Back) << x;
  }
  // The far-off traces reach the edge of the picture in their columns.
  EXPECT_EQ(screen.pixel(601, 1023), Ink);
  EXPECT_EQ(screen.pixel(600, 1023), Ink);
  EXPECT_EQ(screen.pixel(800, 0), Ink);
  EXPECT_EQ(screen.pixel(801, 0), Ink);
}

TEST(CanvasScreen, TextHasTheDetailOfTheDensityNotEnlargedPixels) {
  canvas::Canvas canvas;
  canvas.SetScreenScale(2);
  Draw(canvas);
  const QImage& screen = canvas.ScreenImage();
  // An enlarged picture repeats every pixel in 2 x 2 blocks; sharp text does not.
  int unlikeNeighbours = 0;
  for (int y = 18; y < 44; y += 2) {
    for (int x = 40; x < 300; x += 2) {
      unlikeNeighbours += screen.pixel(x, y) != screen.pixel(x + 1, y) ? 1 : 0;
    }
  }
  EXPECT_GT(unlikeNeighbours, 20);
}

TEST(CanvasScreen, CopyTakesTheScreenCopyAndANewScaleStartsFromThePicture) {
  canvas::Canvas graticule;
  graticule.SetScreenScale(2);
  Draw(graticule);
  canvas::Canvas picture;
  picture.SetScreenScale(2);
  picture.CopyFrom(graticule);
  EXPECT_EQ(picture.ScreenImage(), graticule.ScreenImage());

  // Traces, a scale of its own and back: each copy still puts back the graticule's screen.
  picture.SetPenColour(Ink);
  picture.MoveTo(0, 500);
  picture.LineTo(511, 20);
  picture.CopyFrom(graticule);
  EXPECT_EQ(picture.ScreenImage(), graticule.ScreenImage());
  picture.SetScreenScale(3);
  picture.CopyFrom(graticule);
  picture.SetScreenScale(2);
  picture.LineTo(0, 300);
  picture.CopyFrom(graticule);
  EXPECT_EQ(picture.ScreenImage(), graticule.ScreenImage());

  picture.SetScreenScale(1.5);
  EXPECT_EQ(picture.ScreenImage().size(), QSize(768, 768));
  EXPECT_EQ(picture.ScreenImage().pixel(3, 3), Back);
  picture.SetScreenScale(1);
  EXPECT_EQ(&picture.ScreenImage(), &picture.Image());
}

}  // namespace
