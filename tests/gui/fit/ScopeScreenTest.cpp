#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "app/ScopeImage.h"
#include "tests/gui/app/SoundMeterFixture.h"

// The scope on a screen of this run's scale (QT_SCALE_FACTOR): shown at the screen's density,
// its picture still the exact 512 x 512 raster.
namespace {

using ScopeScreen = StartedSoundMeter;

TEST_F(ScopeScreen, ShowsThePictureAtTheScreensDensity) {
  window->show();
  app::ScopeImage& scope = *window->Oscilloscope;
  // The first paint finds the density; the window then draws the screen copies for it.
  scope.grab();
  Pump();
  window->StartStopClick();
  Complete();
  Pump();

  const qreal scale = scope.devicePixelRatioF();
  EXPECT_EQ(scope.Picture().ScreenScale(), scale);
  EXPECT_EQ(scope.Picture().Image().size(), QSize(512, 512));
  const QImage shown = scope.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage& screen = scope.Picture().ScreenImage();
  ASSERT_EQ(shown.size(), screen.size());
  EXPECT_EQ(shown, screen.convertToFormat(QImage::Format_RGB32));
  // What the graticule copy holds is what every pass starts the screen from.
  EXPECT_EQ(window->Session().GraticuleBitmap().ScreenScale(), scale);
}

}  // namespace
