#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include <QFont>
#include <QImage>

#include "platform/canvas/Canvas.h"

// A copy from the canvas copied last time puts back only what was drawn since: the picture must
// come out as a whole copy would make it, and what changed must be told.
namespace {

constexpr QRgb Ink = qRgb(200, 0, 50);
constexpr QRgb Other = qRgb(0, 255, 255);

// A source with something different in almost every pixel, so that a pixel left out shows.
void DrawPattern(canvas::Canvas& canvas, int seed) {
  for (int x = 0; x < canvas::Canvas::Size; ++x) {
    canvas.SetBrushColour(qRgb((x * 7 + seed) % 256, (x * 13) % 256, seed % 256));
    canvas.FillRect(x, 0, x + 1, canvas::Canvas::Size);
  }
  canvas.SetPenColour(qRgb(1, 2, 3));
  for (int y = seed % 9; y < canvas::Canvas::Size; y += 9) {
    canvas.MoveTo(0, y);
    canvas.LineTo(canvas::Canvas::Size, y);
  }
}

// A trace as the pass draws it: one column a step, reaching far off the picture at times.
void Trace(canvas::Canvas& canvas, int period, int height) {
  canvas.SetPenColour(Ink);
  canvas.MoveTo(0, 256);
  for (int x = 0; x <= canvas::Canvas::Size; ++x) {
    const int phase = x % period;
    const int y = phase == 3   ? 1 << 24
                  : phase == 7 ? -(1 << 24)
                               : 256 + (phase - period / 2) * height;
    canvas.LineTo(x, y);
  }
}

using Drawing = std::function<void(canvas::Canvas&)>;

const std::pair<const char*, Drawing> Drawings[] = {
    {"traces", [](canvas::Canvas& c) { Trace(c, 11, 9); }},
    {"steep traces", [](canvas::Canvas& c) { Trace(c, 17, 40); }},
    {"column lines",
     [](canvas::Canvas& c) {
       const std::vector<int32_t> a = {300, 1 << 24, 20, 21, 400, -(1 << 24), 511, 512};
       const std::vector<int32_t> b = {0, 5, 100, 90, 300, 310, 311, -1};
       c.DrawColumnLines(505, std::vector<canvas::Canvas::ColumnLine>{{Ink, a}, {Other, b}});
       c.DrawColumnLines(-3, std::vector<canvas::Canvas::ColumnLine>{{Ink, b}, {Other, a}});
     }},
    {"a long flat line",
     [](canvas::Canvas& c) {
       c.MoveTo(-40, 100);
       c.LineTo(600, 130);
     }},
    {"wide pens",
     [](canvas::Canvas& c) {
       c.SetPenColour(Other);
       for (int width : {2, 3, 6}) {
         c.SetPenWidth(width);
         c.MoveTo(0, 511);
         c.LineTo(511, 0);
         c.MoveTo(511, 300);
         c.LineTo(505, 511);
       }
       c.SetPenWidth(1);
     }},
    {"a filled rectangle",
     [](canvas::Canvas& c) {
       c.SetBrushColour(Other);
       c.FillRect(-5, 490, 40, 600);
     }},
    {"text",
     [](canvas::Canvas& c) {
       QFont font;
       font.setPixelSize(13);
       font.setItalic(true);
       c.SetFont(font);
       c.SetFontColour(Ink);
       c.SetBrushColour(Other);
       c.TextOut(500, 505, "Wq");
     }},
    {"nothing", [](canvas::Canvas&) {}},
};

TEST(CanvasCopy, ACopyFromTheSameSourcePutsBackEverythingDrawnSince) {
  canvas::Canvas graticule;
  DrawPattern(graticule, 5);
  canvas::Canvas picture;
  picture.CopyFrom(graticule);
  for (int round = 0; round < 2; ++round) {
    for (const auto& [what, draw] : Drawings) {
      SCOPED_TRACE(what);
      draw(picture);
      picture.CopyFrom(graticule);
      EXPECT_EQ(picture.Image(), graticule.Image());
    }
  }
  // Everything at once, then back.
  for (const auto& drawing : Drawings) drawing.second(picture);
  picture.CopyFrom(graticule);
  EXPECT_EQ(picture.Image(), graticule.Image());
}

TEST(CanvasCopy, ASourceThatChangedOrIsAnotherIsCopiedWhole) {
  canvas::Canvas graticule;
  DrawPattern(graticule, 5);
  canvas::Canvas picture;
  picture.CopyFrom(graticule);
  Trace(picture, 11, 9);

  // The source drawn on since the last copy.
  graticule.SetBrushColour(Other);
  graticule.FillRect(200, 200, 260, 260);
  picture.CopyFrom(graticule);
  EXPECT_EQ(picture.Image(), graticule.Image());

  // Another source in between.
  canvas::Canvas second;
  DrawPattern(second, 77);
  picture.CopyFrom(second);
  EXPECT_EQ(picture.Image(), second.Image());
  picture.CopyFrom(graticule);
  EXPECT_EQ(picture.Image(), graticule.Image());

  // A new source in the place of the one copied last.
  std::optional<canvas::Canvas> replaced;
  replaced.emplace();
  DrawPattern(*replaced, 1);
  picture.CopyFrom(*replaced);
  replaced.emplace();
  DrawPattern(*replaced, 200);
  picture.CopyFrom(*replaced);
  EXPECT_EQ(picture.Image(), replaced->Image());

  // The source written over by the picture it feeds, as the graticule is made.
  Trace(picture, 13, 5);
  replaced->CopyFrom(picture);
  Trace(picture, 7, 30);
  picture.CopyFrom(*replaced);
  EXPECT_EQ(picture.Image(), replaced->Image());
}

TEST(CanvasCopy, TheChangedRectangleHoldsEveryPixelThatChanged) {
  canvas::Canvas graticule;
  DrawPattern(graticule, 9);
  canvas::Canvas picture;
  picture.TakeChanged();
  QImage before = picture.Image().copy();
  const auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    const QRect changed = picture.TakeChanged();
    int outside = 0;
    for (int y = 0; y < canvas::Canvas::Size; ++y) {
      for (int x = 0; x < canvas::Canvas::Size; ++x) {
        outside += picture.Pixel(x, y) != before.pixel(x, y) && !changed.contains(x, y);
      }
    }
    EXPECT_EQ(outside, 0);
    before = picture.Image().copy();
  };
  picture.CopyFrom(graticule);
  check("the first copy");
  for (const auto& [what, draw] : Drawings) {
    draw(picture);
    check(what);
    picture.CopyFrom(graticule);
    check("the copy back");
  }
  EXPECT_TRUE(picture.TakeChanged().isEmpty());
  picture.MoveTo(10, 250);
  picture.LineTo(11, 262);
  picture.LineTo(12, 240);
  EXPECT_EQ(picture.TakeChanged(), QRect(10, 241, 3, 22));
}

}  // namespace
