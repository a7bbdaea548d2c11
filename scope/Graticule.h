#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QFont>
#include <QString>

#include "platform/canvas/Canvas.h"

namespace scope {

// What the graticule reads from the front panel when it is drawn.
struct GraticuleInputs {
  QString TimeBaseCaption;  // of the pressed time-base button, milliseconds per division
  uint32_t SampleRate = 44100;
  std::string LabelA;  // caption of channel A's pressed range button
  std::string LabelB;  // caption of channel B's pressed range button
  char DecimalSeparator = '.';
};

// A range label that holds no number: the channel legends stay undrawn.
struct LegendFailure {
  std::string Label;
  QString Message;  // names the text that failed to convert, for the error box
};

// The legend's font: the classic 8-point dialog font or the nearest sans serif at hand.
QFont LegendFont();

// Paints the teal graticule with its grid, the red lines at the centre and at two divisions,
// and the legend of the time base and of both channels' ranges onto the picture, then copies
// the picture into graticuleBitmap. On a failure the picture keeps grid and time legend and
// graticuleBitmap is left as it was.
std::optional<LegendFailure> DrawGraticule(canvas::Canvas& picture, canvas::Canvas& graticuleBitmap,
                                           const GraticuleInputs& inputs);

}  // namespace scope
