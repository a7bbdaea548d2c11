#pragma once

#include <span>
#include <string>

#include "measure/StepResponse.h"

// A sweep's figures as a text table, one line per step: frequency; gain in dB; phase in degrees;
// THD of B in %; THD+N of B in %, separated by semicolons so that a decimal comma stays
// readable, a field empty where its value does not exist.
std::string ResponseCsv(std::span<const ResponsePoint> points, char decimalSeparator);
