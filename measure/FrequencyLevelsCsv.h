#pragma once

#include <string>

#include "measure/Analyser.h"

namespace measure {

// The spectrum as a text table, one line per bin: frequency; level of A; level of B, the levels
// in dBV (dB re 1 count when raw), separated by semicolons so that a decimal comma stays
// readable; a channel switched off has empty fields.
std::string FrequencyLevelsCsv(const AnalyserResult& result, char decimalSeparator);

}  // namespace measure
