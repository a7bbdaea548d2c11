#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace record {

inline constexpr std::string_view CsvHeader = "time;A;B;";

// The seconds since the start at line savedSamples of a recording at intervalMs, in general
// format (shortest form, at most 15 significant digits) with the locale's decimal separator.
std::string CsvTimeField(uint32_t savedSamples, uint32_t intervalMs, char decimalSeparator);

// One data line without its line end: the time, then the two readout captions as shown, each
// without leading and trailing blanks and control characters (a channel switched off shows only
// blanks and gives an empty field).
std::string CsvLine(uint32_t savedSamples, uint32_t intervalMs, char decimalSeparator,
                    std::string_view readoutA, std::string_view readoutB);

// The progress text of the status bar: "Saved samples: n/m".
std::string SavedSamplesText(uint32_t savedSamples, uint32_t plannedSamples);

}  // namespace record
