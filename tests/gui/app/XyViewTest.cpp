// The XY view keeps one picture and puts back only the pixels that the last buffer's dots
// covered: what it shows must still be the grid with this buffer's dots alone.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <array>

#include "app/XyView.h"
#include "scope/TraceColours.h"

namespace {

using Frames = std::array<int16_t, 2 * audio::FramesPerBuffer>;

// Every frame at (a, b) but the second half, which lies at (-a, -b): two dots apart.
Frames TwoPoints(int16_t a, int16_t b) {
  Frames frames{};
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    const bool second = frame >= audio::FramesPerBuffer / 2;
    frames[2 * frame] = second ? int16_t(-a) : a;
    frames[2 * frame + 1] = second ? int16_t(-b) : b;
  }
  return frames;
}

scope::TraceView Raw() {
  scope::TraceView view;
  view.RawDataDown = true;
  return view;
}

int CountOf(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  }
  return count;
}

TEST(XyViewTest, ShowsOnlyTheLatestBuffersDotsOnTheGrid) {
  app::XyView fresh;
  fresh.resize(300, 300);
  fresh.Show(TwoPoints(20000, -12000), Raw());
  const QImage expected = fresh.grab().toImage();
  EXPECT_EQ(CountOf(expected, QColor(scope::TraceColourB).rgb()), 2);

  app::XyView reused;
  reused.resize(300, 300);
  for (const Frames& earlier : {TwoPoints(5000, 7000), TwoPoints(-30000, 30000)}) {
    reused.Show(earlier, Raw());
    reused.grab();
  }
  reused.Show(TwoPoints(20000, -12000), Raw());
  EXPECT_EQ(reused.grab().toImage(), expected);

  // A channel switched off leaves the bare grid, and the dots come back when it is on again.
  scope::TraceView off = Raw();
  off.B.SwitchDown = false;
  reused.Show(TwoPoints(20000, -12000), off);
  EXPECT_EQ(CountOf(reused.grab().toImage(), QColor(scope::TraceColourB).rgb()), 0);
  reused.Show(TwoPoints(20000, -12000), Raw());
  EXPECT_EQ(reused.grab().toImage(), expected);

  // A new size draws the grid and the dots afresh.
  reused.resize(400, 400);
  fresh.resize(400, 400);
  EXPECT_EQ(reused.grab().toImage(), fresh.grab().toImage());
}

TEST(XyViewTest, BuffersWhileHiddenShowWhenTheViewIsBack) {
  app::XyView fresh;
  fresh.resize(300, 300);
  fresh.Show(TwoPoints(20000, -12000), Raw());
  const QImage expected = fresh.grab().toImage();

  app::XyView view;
  view.resize(300, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.Show(TwoPoints(5000, 7000), Raw());
  view.hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.windowHandle()->isExposed(); }));
  view.Show(TwoPoints(-30000, 30000), Raw());
  view.Show(TwoPoints(20000, -12000), Raw());
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_EQ(view.grab().toImage(), expected);
}

}  // namespace
