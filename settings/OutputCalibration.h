#pragma once

#include <optional>
#include <string>

#include "platform/profile/ProfileFile.h"

namespace settings {

// Section Output of the settings file: the calibration of the sound card's output, key
// VoltsAtFullScale, the RMS voltage at the output of a sine at 0 dBFS. Missing, or not a
// number above 0 and at most MaxVoltsAtFullScale, the output is not calibrated and its levels
// are in dBFS alone.
inline constexpr const char* OutputSection = "Output";
inline constexpr double MaxVoltsAtFullScale = 1000.0;

std::optional<double> ReadOutputCalibration(const profile::ProfileFile& file,
                                            char decimalSeparator);

// Writes the key into the settings file at path, keeping every other line of it; false and
// *reason when the file cannot be written.
bool SaveOutputCalibration(const std::string& path, double voltsAtFullScale,
                           char decimalSeparator, std::string* reason);

}  // namespace settings
