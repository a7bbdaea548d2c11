// The front panel under a light and a dark desktop theme: it keeps its own light palette, so
// that its coloured captions stay readable, while the windows of their own follow the theme. Each
// run leaves pictures of what it looked at in the build folder (tests/gui/fit/shots), named for
// the theme, the language and the scale of the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "app/AnalyserWindow.h"
#include "app/CalibrationDialog.h"
#include "app/ReadoutLabel.h"
#include "platform/ui/LightPalette.h"
#include "platform/ui/SpeedButton.h"
#include "record/TDataCapture.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

// A dark desktop theme as a platform theme gives it.
QPalette DarkPalette() {
  QPalette dark;
  const QColor face(53, 53, 53), text(230, 230, 230);
  dark.setColor(QPalette::Window, face);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::AlternateBase, face);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Button, face);
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::Light, QColor(80, 80, 80));
  dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
  dark.setColor(QPalette::Mid, QColor(40, 40, 40));
  dark.setColor(QPalette::Dark, QColor(25, 25, 25));
  dark.setColor(QPalette::Shadow, Qt::black);
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  return dark;
}

// The contrast of two colours as the web's accessibility rules reckon it: 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string RunName() {
  const char* scale = std::getenv("QT_SCALE_FACTOR");
  const QString language = QLocale().name().startsWith("de") ? "de" : "en";
  return language.toStdString() + "-scale" + (scale ? scale : "1");
}

void Keep(const QImage& picture, const std::string& name) {
  QDir().mkpath(KALVINTA_SHOTS_DIR);
  picture.save(QString::fromStdString(std::string(KALVINTA_SHOTS_DIR) + "/" + name + ".png"));
}


class LooksTest : public SoundMeterFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { desktop_ = QApplication::palette(); }
  void TearDown() override { QApplication::setPalette(desktop_); }
  QPalette desktop_;
};

TEST_P(LooksTest, ThePanelKeepsItsLightPaletteAndTheOtherWindowsFollowTheTheme) {
  const bool dark = GetParam();
  const QPalette theme = dark ? DarkPalette() : ui::LightPalette();
  QApplication::setPalette(theme);
  WriteSettings(std::string(Minimal) + "[Program]\nChannelL=1\n");
  const char separator = QLocale().decimalPoint().at(0).toLatin1();
  ASSERT_TRUE(Start(separator));
  window->StartStopClick();
  std::vector<int16_t> frames(2 * audio::FramesPerBuffer);
  for (std::size_t i = 0; i < frames.size(); i += 2) {
    frames[i] = int16_t(8000 * std::sin(2 * M_PI * 1000.0 * double(i / 2) / 44100.0));
    frames[i + 1] = int16_t((i / 2) % 882 < 441 ? 4000 : -4000);
  }
  ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
  Pump();
  window->Hold->click();  // red on the face
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const std::string name = std::string(dark ? "dark" : "light") + "-" + RunName();
  Keep(window->grab().toImage(), "panel-" + name);

  const QPalette light = ui::LightPalette();
  for (const QPalette::ColorRole role :
       {QPalette::Window, QPalette::Button, QPalette::ButtonText, QPalette::WindowText}) {
    EXPECT_EQ(window->palette().color(role), light.color(role)) << "role " << role;
  }
  // A button that is up shows the light face, with the dark text of the light palette.
  const QImage up = window->L30->grab().toImage();
  EXPECT_EQ(QColor(up.pixel(up.width() / 2, 2)), light.color(QPalette::Button));
  bool darkText = false;
  for (int y = 0; y < up.height(); ++y) {
    for (int x = 0; x < up.width(); ++x) darkText |= QColor(up.pixel(x, y)).lightness() < 60;
  }
  EXPECT_TRUE(darkText) << "the caption of an up button is dark on its light face";
  // The captions that carry a colour of their own read on the face they stand on: the classic
  // red on grey reaches 3.5 : 1, enough for bold captions, and no theme takes that away.
  for (ui::SpeedButton* button : {window->StartStop, window->Hold, window->Saving}) {
    EXPECT_GE(Contrast(button->FontColor(), light.color(QPalette::Button)), 3.0)
        << button->objectName().toStdString();
  }
  EXPECT_GE(Contrast(window->Definition->palette().color(QPalette::ButtonText),
                     window->Definition->palette().color(QPalette::Button)),
            4.5);
  // The readouts show the locale's separator.
  EXPECT_TRUE(window->DisplayL->text().contains(QChar(separator)))
      << window->DisplayL->text().toStdString();

  // The windows of their own follow the desktop.
  EXPECT_EQ(window->DataCapture->palette().color(QPalette::Window),
            theme.color(QPalette::Window));
  window->Hold->click();  // the analyser takes no buffer under Hold
  window->AnalyserClick();
  ASSERT_NE(window->Analyser(), nullptr);
  EXPECT_EQ(window->Analyser()->palette().color(QPalette::Window), theme.color(QPalette::Window));
  ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
  Pump();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Analyser()));
  Keep(window->Analyser()->grab().toImage(), "analyser-" + name);
  window->Analyser()->close();

  // The calibration dialog, a window of its own, with a reading of the tone.
  window->CalibrationClick();
  app::CalibrationDialog* dialog = window->CalibrationWindow();
  ASSERT_NE(dialog, nullptr);
  dialog->Volts->setValue(0.1);
  for (int k = 0; k < 11; ++k) {
    ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
    Pump();
  }
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->palette().color(QPalette::Window), theme.color(QPalette::Window));
  EXPECT_TRUE(dialog->Now->text().contains(QChar(separator))) << dialog->Now->text().toStdString();
  Keep(dialog->grab().toImage(), "calibration-" + name);
  dialog->close();
}

// The style draws no focus on the 7-pixel scroll bars of the strip: the panel draws a ring around
// the one with the focus, in the two pixels beside it, and nothing anywhere else.
TEST_P(LooksTest, AFocusedSliderHasARingAroundItAndTheStripIsAsBeforeOnceTheFocusLeaves) {
  QApplication::setPalette(GetParam() ? DarkPalette() : ui::LightPalette());
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  app::TSoundMeter& w = *window;
  const QImage before = w.Panel2->grab().toImage();
  const double scale = before.devicePixelRatio();
  const QColor ring = w.Panel2->palette().color(QPalette::Highlight);
  EXPECT_GE(Contrast(ring, w.Panel2->palette().color(QPalette::Window)), 3.0)
      << "the ring reads on the strip's face";
  // The device pixel in which a point of the strip lies.
  const auto device = [scale](QPointF point) {
    return QPoint(int(std::floor(point.x() * scale)), int(std::floor(point.y() * scale)));
  };
  for (QScrollBar* slider : {w.LZero, w.LGain, w.TrigLevelL, w.RZero, w.RGain, w.TrigLevelR}) {
    SCOPED_TRACE(slider->objectName().toStdString());
    slider->setFocus(Qt::TabFocusReason);
    Pump();
    const QImage focused = w.Panel2->grab().toImage();
    ASSERT_EQ(focused.size(), before.size());
    // The slider's place, its right and bottom edges the first points beyond it; in device
    // pixels a pixel less all round, and two more with one to spare for the rounding.
    const QRectF place = slider->geometry();
    const QRect inside(device(place.topLeft()) + QPoint(1, 1),
                       device(place.bottomRight()) - QPoint(2, 2));
    const QRect around(device(place.topLeft() - QPointF(2, 2)),
                       device(place.bottomRight() + QPointF(2, 2)));
    int changed = 0, elsewhere = 0, onTheSlider = 0;
    for (int y = 0; y < before.height(); ++y) {
      for (int x = 0; x < before.width(); ++x) {
        if (before.pixel(x, y) == focused.pixel(x, y)) continue;
        ++changed;
        if (!around.contains(x, y)) ++elsewhere;
        if (inside.contains(x, y)) ++onTheSlider;
      }
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(elsewhere, 0) << "pixels changed beyond the two around the slider";
    EXPECT_EQ(onTheSlider, 0) << "the ring covers the slider";
    // Each side of the ring, a pixel out from the slider, at the middle of the side.
    const QPointF middle = place.center();
    for (const QPointF side : {QPointF(place.left() - 1, middle.y()),
                               QPointF(place.right() + 1, middle.y()),
                               QPointF(middle.x(), place.top() - 1),
                               QPointF(middle.x(), place.bottom() + 1)}) {
      const QPoint at = device(side);
      EXPECT_EQ(QColor(focused.pixel(at)), ring) << "at " << at.x() << "," << at.y();
    }
    if (slider == w.LGain) {
      Keep(focused, std::string("strip-focus-") + (GetParam() ? "dark" : "light") + "-" +
                        RunName());
    }
  }
  w.StartStop->setFocus(Qt::TabFocusReason);
  Pump();
  EXPECT_TRUE(w.Panel2->grab().toImage() == before) << "the ring went with the focus";
}

INSTANTIATE_TEST_SUITE_P(Themes, LooksTest, ::testing::Values(false, true),
                         [](const auto& theme) { return theme.param ? "Dark" : "Light"; });

}  // namespace
