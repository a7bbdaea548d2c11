#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QFontInfo>
#include <QImage>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/ReadoutLabel.h"
#include "app/TAboutForm.h"
#include "platform/ui/RadioGroup.h"
#include "record/TDataCapture.h"
#include "tests/gui/app/SoundMeterFixture.h"
#include "tests/support/ScriptedLauncher.h"
#include "tests/support/ScriptedPrompts.h"

// Every caption of the three windows shows whole at their fixed geometry: with the fonts this
// machine has and at the scale factor this run was started with (QT_SCALE_FACTOR), no text is
// wider or taller than the control that holds it, and no two captioned controls overlap.
namespace {

struct Misfit {
  std::string where;
  QRect ink;
  QSize has;
};

std::string NameOf(const QWidget* widget) {
  std::string name = widget->objectName().toStdString();
  for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
    name = up->objectName().toStdString() + "/" + name;
  }
  return name;
}

// Where the glyphs of a line of text land in a box, as Qt places them with this alignment: the
// advance across, and from the top of the highest glyph to the bottom of the lowest one down.
QRect InkIn(const QRect& box, Qt::Alignment alignment, const QFontMetrics& metrics,
            const QString& text) {
  const QRect line = QStyle::alignedRect(Qt::LeftToRight, alignment,
                                         QSize(metrics.horizontalAdvance(text), metrics.height()),
                                         box);
  const QRect glyphs = metrics.tightBoundingRect(text);
  const int baseline = line.top() + metrics.ascent();
  return {line.left(), baseline + glyphs.top(), line.width(), glyphs.height()};
}

// The ink of a control's own caption in its own coordinates; empty for a control without one.
QRect Ink(const QWidget* widget) {
  const QFontMetrics metrics = widget->fontMetrics();
  const QStyle* style = widget->style();
  const QRect all = widget->rect();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    if (label->text().isEmpty()) return {};
    const int frame = label->frameWidth();
    return InkIn(all.adjusted(frame, frame, -frame, -frame), label->alignment(), metrics,
                 label->text());
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
    if (group->title().isEmpty()) return {};
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option,
                                              QStyle::SC_GroupBoxLabel, group);
    return InkIn(QRect(title.left(), title.top(), all.width(), title.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, metrics, group->title());
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    const QString text = QString(button->text()).remove('&');
    if (text.isEmpty()) return {};
    const bool radio = qobject_cast<const QRadioButton*>(widget) != nullptr;
    if (radio || qobject_cast<const QCheckBox*>(widget) != nullptr) {
      const int indicator = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                                     : QStyle::PM_IndicatorWidth);
      const int spacing = style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                   : QStyle::PM_CheckBoxLabelSpacing);
      return InkIn(all.adjusted(indicator + spacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics, text);
    }
    // A button's face: its text centred inside a frame on either side.
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1;
    return InkIn(all.adjusted(frame, 0, -frame, 0), Qt::AlignCenter, metrics, text);
  }
  return {};
}

std::vector<Misfit> Misfits(const QWidget& window) {
  std::vector<Misfit> misfits;
  struct Captioned {
    const QWidget* widget;
    QRect inkInParent;
  };
  std::vector<Captioned> captioned;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    // A dialog of the window's own is a window of its own, walked by its own test.
    if (widget->window() != &window) continue;
    const QRect ink = Ink(widget);
    if (ink.isEmpty()) continue;
    // Cut by the control itself, or by its parent when the control reaches past it.
    const QWidget* parent = widget->parentWidget();
    const QRect inParent = ink.translated(widget->pos());
    if (!widget->rect().contains(ink) || !parent->rect().contains(inParent)) {
      misfits.push_back({NameOf(widget), ink, widget->size()});
    }
    captioned.push_back({widget, inParent});
  }
  for (size_t i = 0; i < captioned.size(); ++i) {
    for (size_t j = i + 1; j < captioned.size(); ++j) {
      const Captioned& a = captioned[i];
      const Captioned& b = captioned[j];
      if (a.widget->parentWidget() != b.widget->parentWidget()) continue;
      // One caption written over another control's face or caption.
      if (a.inkInParent.intersects(b.widget->geometry()) ||
          b.inkInParent.intersects(a.widget->geometry())) {
        misfits.push_back({NameOf(a.widget) + " meets " + NameOf(b.widget), a.inkInParent,
                           b.widget->size()});
      }
    }
  }
  return misfits;
}

std::string Describe(const std::vector<Misfit>& misfits) {
  std::string text;
  for (const Misfit& misfit : misfits) {
    text += "\n  " + misfit.where + ": ink " + std::to_string(misfit.ink.left()) + "," +
            std::to_string(misfit.ink.top()) + " " + std::to_string(misfit.ink.width()) + "x" +
            std::to_string(misfit.ink.height()) + ", has " +
            std::to_string(misfit.has.width()) + "x" + std::to_string(misfit.has.height());
  }
  return text;
}

using CaptionFit = SoundMeterFixture;

TEST_F(CaptionFit, FrontPanelCaptionsShowWhole) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  window->show();
  QCoreApplication::processEvents();
  const auto misfits = Misfits(*window);
  EXPECT_TRUE(misfits.empty()) << "scale " << qApp->devicePixelRatio() << Describe(misfits);
}

TEST_F(CaptionFit, CaptureDefinitionCaptionsShowWhole) {
  ScriptedPrompts dialogPrompts;
  record::TDataCapture dialog((folder / "Kalvinta.ini").string(), &dialogPrompts);
  dialog.show();
  QCoreApplication::processEvents();
  const auto misfits = Misfits(dialog);
  EXPECT_TRUE(misfits.empty()) << "scale " << qApp->devicePixelRatio() << Describe(misfits);
}

TEST_F(CaptionFit, AboutBoxCaptionsShowWhole) {
  ScriptedLauncher aboutLauncher;
  ScriptedPrompts aboutPrompts;
  app::TAboutForm about(aboutLauncher, aboutPrompts);
  about.show();
  QCoreApplication::processEvents();
  const auto misfits = Misfits(about);
  EXPECT_TRUE(misfits.empty()) << "scale " << qApp->devicePixelRatio() << Describe(misfits);
}

// The rows of a grabbed control in which any pixel differs from its background.
std::pair<int, int> LitRows(const QImage& image, QRgb background) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

// Every glyph of the readouts in the bold italic (or italic) seven-segment face, and whole: its
// lit rows run as high and as low as the face draws it, so no top or bottom segment is cut.
TEST_F(CaptionFit, ReadoutGlyphsShowEverySegment) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  window->show();
  QCoreApplication::processEvents();
  for (app::ReadoutLabel* readout : {window->DisplayL, window->LFrequency}) {
    const QFontInfo face(readout->font());
    EXPECT_TRUE(face.family().startsWith("DSEG7") || face.family() == "NI7SEG") << face.family().toStdString();
    EXPECT_TRUE(face.italic()) << readout->objectName().toStdString();
    EXPECT_EQ(face.bold(), readout == window->DisplayL) << readout->objectName().toStdString();
    const QRgb background = readout->palette().color(QPalette::Window).rgb();
    const auto rowsOf = [&](const QString& text) {
      readout->setText(text);
      return LitRows(readout->grab().toImage().convertToFormat(QImage::Format_RGB32), background);
    };
    // A cut face reaches the label's edge; a whole one keeps clear of it.
    const int height = int(readout->height() * readout->devicePixelRatioF());
    for (const QString glyph : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "8.8"}) {
      const auto [first, last] = rowsOf(glyph);
      ASSERT_GE(first, 0) << "nothing drawn for " << glyph.toStdString();
      EXPECT_GT(first, 0) << glyph.toStdString() << " reaches the top of "
                          << readout->objectName().toStdString();
      EXPECT_LT(last, height - 1) << glyph.toStdString() << " reaches the bottom";
    }
    // The digits with a top and a bottom bar are as tall as 8: "0" is no "U", "6" no "b".
    const auto eight = rowsOf("8");
    for (const QString glyph : {"0", "2", "3", "5", "6", "9"}) {
      EXPECT_EQ(rowsOf(glyph), eight) << glyph.toStdString();
    }
  }
}

}  // namespace
