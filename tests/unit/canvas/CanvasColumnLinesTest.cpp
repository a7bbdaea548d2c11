#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <QImage>

#include "platform/canvas/Canvas.h"

// Lines that step one column at a time go straight into the raster: they must set exactly the
// pixels that MoveTo and LineTo set for the same steps in the same order, on the picture and on
// a screen copy, and tell what they changed.
namespace {

constexpr QRgb Colours[] = {qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(200, 0, 50)};

struct Lines {
  int firstX = 0;
  std::vector<std::vector<int32_t>> ys;

  std::vector<canvas::Canvas::ColumnLine> View() const {
    std::vector<canvas::Canvas::ColumnLine> view;
    for (size_t line = 0; line < ys.size(); ++line) view.push_back({Colours[line], ys[line]});
    return view;
  }
};

// The same steps through the general line, starting each line with the step of no length that
// the traces used to begin with.
void DrawWithLineTo(canvas::Canvas& canvas, const Lines& lines) {
  const size_t points = lines.ys.front().size();
  for (size_t k = 0; k < points; ++k) {
    const int x = lines.firstX + static_cast<int>(k);
    for (size_t line = 0; line < lines.ys.size(); ++line) {
      const std::vector<int32_t>& ys = lines.ys[line];
      canvas.SetPenColour(Colours[line]);
      canvas.MoveTo(k == 0 ? x : x - 1, ys[k == 0 ? 0 : k - 1]);
      canvas.LineTo(x, ys[k]);
    }
  }
}

void DrawFast(canvas::Canvas& canvas, const Lines& lines) {
  const std::vector<canvas::Canvas::ColumnLine> view = lines.View();
  canvas.DrawColumnLines(lines.firstX, view);
}

// Rows near the picture, far off it, at the ends of the int range, in small and large steps.
Lines RandomLines(std::mt19937& random) {
  const auto pick = [&](int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random);
  };
  Lines lines;
  const int64_t points = pick(0, 3) == 0 ? 513 : pick(1, 40);
  lines.firstX = static_cast<int>(pick(0, 3) == 0 ? pick(-600, 600) : pick(-45, 530));
  const int64_t count = pick(1, 3);
  for (int64_t line = 0; line < count; ++line) {
    std::vector<int32_t> ys;
    int64_t y = pick(-20, 532);
    for (int64_t point = 0; point < points; ++point) {
      switch (pick(0, 9)) {
        case 0:
          y = pick(0, 1) == 0 ? std::numeric_limits<int32_t>::min()
                              : std::numeric_limits<int32_t>::max();
          break;
        case 1:
          y = pick(-(1 << 24), 1 << 24);
          break;
        case 2:
        case 3:
          y = pick(-20, 532);
          break;
        default:
          y = std::clamp<int64_t>(y + pick(-12, 12), -30, 540);
      }
      ys.push_back(static_cast<int32_t>(y));
    }
    lines.ys.push_back(ys);
  }
  return lines;
}

// A picture to draw on whose every pixel differs from its neighbours, so that a pixel set or
// put back wrongly shows.
canvas::Canvas Pattern() {
  canvas::Canvas pattern;
  for (int y = 0; y < canvas::Canvas::Size; ++y) {
    for (int x = 0; x < canvas::Canvas::Size; ++x) {
      pattern.SetBrushColour(qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
      pattern.FillRect(x, y, x + 1, y + 1);
    }
  }
  return pattern;
}

TEST(CanvasColumnLines, SetTheSamePixelsAsLineToAndTellAndPutBackWhatTheyChanged) {
  const canvas::Canvas pattern = Pattern();
  canvas::Canvas general;
  canvas::Canvas fast;
  std::mt19937 random(2026);
  for (int round = 0; round < 400; ++round) {
    const Lines lines = RandomLines(random);
    SCOPED_TRACE(testing::Message() << "round " << round << ", first x " << lines.firstX);
    general.CopyFrom(pattern);
    fast.CopyFrom(pattern);
    fast.TakeChanged();
    DrawWithLineTo(general, lines);
    DrawFast(fast, lines);
    ASSERT_EQ(fast.Image(), general.Image());

    const QRect changed = fast.TakeChanged();
    int outside = 0;
    for (int y = 0; y < canvas::Canvas::Size; ++y) {
      for (int x = 0; x < canvas::Canvas::Size; ++x) {
        outside += fast.Pixel(x, y) != pattern.Pixel(x, y) && !changed.contains(x, y);
      }
    }
    ASSERT_EQ(outside, 0);
    fast.CopyFrom(pattern);
    ASSERT_EQ(fast.Image(), pattern.Image());
  }
}

TEST(CanvasColumnLines, TheChangedRectangleIsTheBoxOfThePixelsSetAndTheShortestLineEndsThem) {
  canvas::Canvas canvas;
  canvas.TakeChanged();
  const std::vector<int32_t> ys = {250, 262, 240, 1 << 24};
  const std::vector<int32_t> none;
  canvas.DrawColumnLines(10, std::vector<canvas::Canvas::ColumnLine>{{Colours[0], ys}});
  EXPECT_EQ(canvas.TakeChanged(), QRect(10, 240, 3, 272));
  canvas.DrawColumnLines(-10, std::vector<canvas::Canvas::ColumnLine>{{Colours[0], ys}});
  canvas.DrawColumnLines(10, std::vector<canvas::Canvas::ColumnLine>{{Colours[0], none}});
  canvas.DrawColumnLines(10, {});
  EXPECT_TRUE(canvas.TakeChanged().isEmpty());
  // As far as the shortest line reaches: the first step alone.
  const std::vector<int32_t> shortLine = {300, 301};
  canvas.DrawColumnLines(
      100, std::vector<canvas::Canvas::ColumnLine>{{Colours[0], ys}, {Colours[1], shortLine}});
  EXPECT_EQ(canvas.TakeChanged(), QRect(100, 250, 2, 51));
}

// The screen copy gets the steps LineTo would give it, and the next reset from the graticule,
// which puts back only the box drawn in, leaves nothing of them there, at whole and fractional
// densities alike.
TEST(CanvasColumnLines, DrawTheSameScreenCopyAsLineToAndLeaveNoneAfterAReset) {
  for (const qreal scale : {1.25, 1.5, 2.0, 3.0}) {
    canvas::Canvas graticule = Pattern();
    graticule.SetScreenScale(scale);
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
      Lines lines = RandomLines(random);
      if (round < 4) lines.ys.resize(1);  // a line alone runs on as one polyline
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", round " << round);
      canvas::Canvas general;
      general.SetScreenScale(scale);
      general.CopyFrom(graticule);
      canvas::Canvas fast;
      fast.SetScreenScale(scale);
      fast.CopyFrom(graticule);
      DrawWithLineTo(general, lines);
      DrawFast(fast, lines);
      ASSERT_EQ(fast.ScreenImage(), general.ScreenImage());
      fast.CopyFrom(graticule);
      ASSERT_EQ(fast.ScreenImage(), graticule.ScreenImage());
    }
  }
}

}  // namespace
