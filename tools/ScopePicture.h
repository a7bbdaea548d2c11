#pragma once

#include <cstdint>
#include <optional>

#include <QImage>
#include <QString>

#include "measure/BufferFrames.h"
#include "measure/Calibration.h"
#include "scope/Graticule.h"
#include "tools/PanelChoice.h"

namespace tools {

// The time base the graticule shows for a file's rate: the panel's own for its four rates, else
// the longest of 1, 3, 10 and 30 ms whose division is at most 60 pixels (one pixel per frame),
// so that the grid looks like the panel's.
QString TimeBaseCaptionFor(uint32_t sampleRate);

struct ScopePicture {
  QImage Image;
  // A range label without a number: as on the panel the picture then lacks its graticule.
  std::optional<scope::LegendFailure> Failure;
};

// The pass over the buffer whose picture is wanted, on the scope as the window has it right
// after start-up: the graticule and legend of the panel's ranges, both traces at full gain and
// without zero shift.
ScopePicture DrawScopePicture(measure::BufferFrames frames, const PanelChoice& choice,
                              const measure::Calibration& calibration, uint32_t sampleRate,
                              char decimalSeparator);

}  // namespace tools
