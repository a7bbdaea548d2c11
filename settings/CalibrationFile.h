#pragma once

#include <string>

#include "measure/Calibration.h"

namespace settings {

// Writes into the settings file the calibration keys whose values differ between before and
// after (the zero offsets, MaxLevel, MaxVoltage and the factors of sections Range1 to Range4),
// each where it stands; every other line is kept as it was. False, with the reason, when the
// file cannot be read or replaced: it is then left as it was.
bool SaveCalibration(const std::string& path, const measure::Calibration& before,
                     const measure::Calibration& after, char decimalSeparator, std::string* reason);

}  // namespace settings
