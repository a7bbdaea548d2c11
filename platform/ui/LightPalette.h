#pragma once

#include <QPalette>

namespace ui {

// The light palette of the classic look, whatever the desktop's theme: black text on a light
// grey face. The front panel keeps it, so that its green and red captions and its teal readouts
// read as they were made to; the other windows follow the desktop.
QPalette LightPalette();

}  // namespace ui
