#pragma once

#include <QFont>

namespace ui {

// The classic 8-point dialog font of the windows. Where it is missing, Liberation Sans (the
// metrics of Arial) a shade narrower stands in: the fixed geometry was made for the classic face,
// and at 11 pixels DejaVu Sans, the usual Linux default, is too wide for several captions.
inline QFont WindowFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                    "DejaVu Sans Condensed"});
  font.setStretch(96);
  font.setPixelSize(11);
  return font;
}

}  // namespace ui
