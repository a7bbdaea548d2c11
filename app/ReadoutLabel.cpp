#include "app/ReadoutLabel.h"

#include <QEvent>
#include <QPainter>

ReadoutLabel::ReadoutLabel(QWidget* parent, int right, int top, int height) : QLabel(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setTextFormat(Qt::PlainText);  // a reading is never markup: no test of each new one
  move(0, top);
  setFixedSize(right, height);
}

void ReadoutLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) placed_ = false;
  QLabel::changeEvent(event);
}

void ReadoutLabel::Place() {
  if (!placed_) font_ = QRawFont::fromFont(font());
  placed_ = true;
  placedText_ = text();
  glyphs_ = PlacedText::Of(font_, placedText_);
}

void ReadoutLabel::paintEvent(QPaintEvent* event) {
  // A disabled readout is drawn in the style's disabled look, which a label knows.
  if (!isEnabled()) {
    QLabel::paintEvent(event);
    return;
  }
  if (!placed_ || text() != placedText_) Place();
  if (glyphs_.Glyphs.glyphIndexes().isEmpty()) return;
  const QRect box = contentsRect();
  // The line starts where its width puts it, to the fraction, as a layout's right alignment
  // does.
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawGlyphRun(QPointF(box.right() + 1 - glyphs_.Width, CentredBaseline(font_, box)),
                       glyphs_.Glyphs);
}
