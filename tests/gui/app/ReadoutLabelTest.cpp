// A readout draws its reading from glyphs it placed once for the text: the pixels must be those
// a plain right-aligned label draws for the same text, font and place, reading after reading.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QRawFont>
#include <QWidget>
#include <string>

#include "app/ReadoutLabel.h"

namespace {

struct Face {
  int PixelSize;
  bool Bold;
  int Width;
  int Height;
};

QFont SevenSegments(const Face& face) {
  QFont font;
  font.setFamilies({"NI7SEG", "DSEG7 Classic"});
  font.setStyleName(face.Bold ? "Bold Italic" : "Italic");
  font.setBold(face.Bold);
  font.setItalic(true);
  font.setPixelSize(face.PixelSize);
  return font;
}

// The label on a teal panel, as the front panel shows it.
QImage Shown(QLabel& label, QWidget& panel, const QFont& font, const QString& text) {
  QPalette ink = label.palette();
  ink.setColor(QPalette::WindowText, QColor(0, 255, 0));
  label.setPalette(ink);
  label.setFont(font);
  label.setText(text);
  QPalette back = panel.palette();
  back.setColor(QPalette::Window, QColor(0, 128, 128));
  panel.setPalette(back);
  panel.setAutoFillBackground(true);
  return panel.grab().toImage();
}

// Where two pictures differ, for a failure's message: empty where they are alike.
std::string Differences(const QImage& got, const QImage& want) {
  if (got.size() != want.size()) return "sizes differ";
  QRect box;
  for (int y = 0; y < got.height(); ++y) {
    for (int x = 0; x < got.width(); ++x) {
      if (got.pixel(x, y) != want.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  if (box.isNull()) return {};
  return "pixels differ in " + std::to_string(box.width()) + " x " +
         std::to_string(box.height()) + " at " + std::to_string(box.x()) + ", " +
         std::to_string(box.y());
}

TEST(ReadoutLabelTest, DrawsTheSamePixelsAsAPlainLabel) {
  const Face faces[] = {{19, true, 97, 18}, {14, false, 73, 13}, {19, true, 40, 18}};
  const QString readings[] = {"0  ", "999", "1000", "-12.5", "1.234", "     ", "", "88.8.8"};
  for (const Face& face : faces) {
    QWidget readoutPanel;
    readoutPanel.resize(face.Width + 8, face.Height + 10);
    app::ReadoutLabel readout(&readoutPanel, face.Width, 5, face.Height);
    QWidget labelPanel;
    labelPanel.resize(readoutPanel.size());
    QLabel label(&labelPanel);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label.setTextFormat(Qt::PlainText);
    label.setGeometry(readout.geometry());
    // One readout through every reading: what it placed for one text must not linger.
    for (const QString& reading : readings) {
      const QFont font = SevenSegments(face);
      EXPECT_EQ(Differences(Shown(readout, readoutPanel, font, reading),
                            Shown(label, labelPanel, font, reading)),
                "")
          << "\"" << reading.toStdString() << "\" at " << face.PixelSize << " px in "
          << face.Width << " x " << face.Height;
    }
  }
}

// A reading in a locale with a decimal comma: the seven-segment face has no comma, and the
// readout shows its point where a label would draw the face's empty box.
TEST(ReadoutLabelTest, ADecimalCommaIsDrawnAsTheFacesPoint) {
  const Face face{19, true, 97, 18};
  const QFont font = SevenSegments(face);
  ASSERT_FALSE(QRawFont::fromFont(font).supportsCharacter(QChar(',')))
      << "a face with a comma of its own draws it";
  QWidget readoutPanel;
  readoutPanel.resize(face.Width + 8, face.Height + 10);
  app::ReadoutLabel readout(&readoutPanel, face.Width, 5, face.Height);
  QWidget labelPanel;
  labelPanel.resize(readoutPanel.size());
  QLabel label(&labelPanel);
  label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label.setGeometry(readout.geometry());
  EXPECT_EQ(Differences(Shown(readout, readoutPanel, font, "0,127V "),
                        Shown(label, labelPanel, font, "0.127V ")),
            "");
  EXPECT_EQ(readout.text(), "0,127V ") << "the text, which a recording copies, keeps its comma";
}

TEST(ReadoutLabelTest, ANewFontIsDrawnInThatFont) {
  const Face face{19, true, 97, 18};
  QWidget readoutPanel;
  readoutPanel.resize(110, 30);
  app::ReadoutLabel readout(&readoutPanel, face.Width, 5, face.Height);
  QWidget labelPanel;
  labelPanel.resize(readoutPanel.size());
  QLabel label(&labelPanel);
  label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label.setGeometry(readout.geometry());
  Shown(readout, readoutPanel, SevenSegments(face), "123");
  const QFont smaller = SevenSegments({12, false, 97, 18});
  EXPECT_EQ(Differences(Shown(readout, readoutPanel, smaller, "123"),
                        Shown(label, labelPanel, smaller, "123")),
            "");
}

}  // namespace
