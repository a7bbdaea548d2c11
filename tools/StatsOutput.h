#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "measure/Analyser.h"

namespace tools {

// The --stats output: a header line, then per buffer one line for each channel switched on,
// tab-separated, numbers in the readout's unit with a point as decimal separator whatever the
// locale, a field empty where the value does not exist. The fields after thdn_percent came
// later and stay after it, so that a reader of the first ones reads on as before.
inline constexpr std::string_view StatsHeader =
    "buffer\tchannel\tdc\tmean_rectified\trms\tac_rms\tmin\tmax\tpeak_to_peak\tcrest\t"
    "frequency_hz\tthd_percent\tthdn_percent\tfundamental_hz\tsinad_db\th2_dbc\th3_dbc\th4_dbc\t"
    "h5_dbc\th6_dbc\th7_dbc\th8_dbc\th9_dbc\th10_dbc\n";

// The line of one channel of a buffer, appended to line.
void AppendStatsLine(std::string& line, uint64_t buffer, char name,
                     const measure::AnalyserChannel& channel);

// The lines of one buffer are put together in line and written at once.
void WriteStats(std::ostream& out, std::string& line, uint64_t buffer,
                const measure::AnalyserResult& result);

}  // namespace tools
