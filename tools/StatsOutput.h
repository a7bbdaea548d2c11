#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "measure/Analyser.h"

// The --stats output: a header line, then per buffer one line for each channel switched on,
// tab-separated, numbers in the readout's unit with a point as decimal separator whatever the
// locale, a field empty where the value does not exist.
inline constexpr std::string_view StatsHeader =
    "buffer\tchannel\tdc\tmean_rectified\trms\tac_rms\tmin\tmax\tpeak_to_peak\tcrest\t"
    "frequency_hz\tthd_percent\tthdn_percent\n";

void WriteStats(std::ostream& out, uint64_t buffer, const AnalyserResult& result);
