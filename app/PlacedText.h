#pragma once

#include <QGlyphRun>
#include <QRawFont>
#include <QRect>
#include <QString>

namespace app {

// A text as a font's glyphs, placed once from the start of its baseline, so that drawing it
// again and again shapes nothing: for readouts and table cells, numbers and names that need no
// shaping.
struct PlacedText {
  QGlyphRun Glyphs;
  qreal Width = 0.0;

  static PlacedText Of(const QRawFont& font, const QString& text);
};

// The baseline that centres the font's line in the box, on a whole pixel as a text layout puts
// it, so that the glyphs stay crisp.
qreal CentredBaseline(const QRawFont& font, const QRect& box);

}  // namespace app
