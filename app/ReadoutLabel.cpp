#include "app/ReadoutLabel.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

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
  const QList<quint32> glyphs = font_.glyphIndexesForString(placedText_);
  const QList<QPointF> advances =
      font_.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  QPointF at;
  for (const QPointF& advance : advances) {
    positions.append(at);
    at += advance;
  }
  glyphs_.setRawFont(font_);
  glyphs_.setGlyphIndexes(glyphs);
  glyphs_.setPositions(positions);
  width_ = at.x();
}

void ReadoutLabel::paintEvent(QPaintEvent* event) {
  // A disabled readout is drawn in the style's disabled look, which a label knows.
  if (!isEnabled()) {
    QLabel::paintEvent(event);
    return;
  }
  if (!placed_ || text() != placedText_) Place();
  if (glyphs_.glyphIndexes().isEmpty()) return;
  const QRect box = contentsRect();
  const qreal ascent = font_.ascent();
  const qreal textHeight = ascent + font_.descent();
  // Whole pixels for the baseline, as a text layout places it; the line starts where its
  // width puts it, to the fraction, as a layout's right alignment does.
  const qreal baseline = std::round(box.top() + (box.height() - textHeight) / 2 + ascent);
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawGlyphRun(QPointF(box.right() + 1 - width_, baseline), glyphs_);
}
