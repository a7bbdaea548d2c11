#pragma once

#include <QFont>

// The classic 8-point dialog font of the windows, or the nearest sans serif at hand.
inline QFont WindowFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans"});
  font.setPixelSize(11);
  return font;
}
