#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "measure/BufferFrames.h"
#include "measure/Calibration.h"
#include "tools/MeasureOptions.h"

namespace tools {

// The scope picture is drawn and written by a module of its own, loaded only when a picture is
// asked for: the readouts alone never load Qt and the picture libraries, whose dynamic linking
// would cost more than measuring a short file.

// The buffer whose picture is wanted and how the panel shows it.
struct PictureRequest {
  measure::BufferFrames Frames;
  const PanelChoice& Choice;
  const measure::Calibration& Cal;
  uint32_t SampleRate;
  char DecimalSeparator;
  const std::string& Path;  // a name without an extension gets the first format of the export
};

// The module's entry point: draws the picture and writes it to the request's path; warnings and
// errors go to err, as the tool's messages. True when the picture was written.
using PictureWriter = bool (*)(const PictureRequest& request, std::ostream& err);
inline constexpr const char* PictureWriterSymbol = "KalvintaWritePicture";
inline constexpr const char* ToolMessagePrefix = "kalvinta-measure: ";

// The module beside the program in programFolder, as a build has it, else in its installed
// place relative to the program. Null, with why in error, when neither loads.
PictureWriter LoadPictureWriter(const std::string& programFolder, std::string& error);

}  // namespace tools
