#pragma once

#include <span>
#include <vector>
#include <string>

#include "measure/StepResponse.h"

namespace measure {

// A sweep's figures as a text table, one line per step: frequency; gain in dB; phase in degrees;
// THD of B in %; THD+N of B in %, separated by semicolons so that a decimal comma stays
// readable, a field empty where its value does not exist.
std::string ResponseCsv(std::span<const ResponsePoint> points, char decimalSeparator);

// A level sweep's figures likewise, each line led by the step's level in dBFS.
std::string LevelSweepCsv(std::span<const double> levelsDbfs,
                          std::span<const ResponsePoint> points, char decimalSeparator);

}  // namespace measure
