/*
 * Turns a string into glyphs with fixed positions, and finds the baseline on which to draw them.
 */
#include "app/PlacedText.h"

#include <cmath>

namespace app {

PlacedText PlacedText::Of(const QRawFont& font, const QString& text) {
  const QList<quint32> glyphs = font.glyphIndexesForString(text);
  const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  QPointF at;
  // Each glyph starts where the advances before it end: advances 7, 7 and 4 give starts 0, 7 and
  // 14 and a width of 18.
  for (const QPointF& advance : advances) {
    positions.append(at);
    at += advance;
  }
  PlacedText placed;
  placed.Glyphs.setRawFont(font);
  placed.Glyphs.setGlyphIndexes(glyphs);
  placed.Glyphs.setPositions(positions);
  placed.Width = at.x();
  return placed;
}

qreal CentredBaseline(const QRawFont& font, const QRect& box) {
  const qreal ascent = font.ascent();
  // With top 20, height 30, ascent 11 and descent 3: 20 + 8 + 11 = 39.
  return std::round(box.top() + (box.height() - (ascent + font.descent())) / 2 + ascent);
}

}  // namespace app
