#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace record {

// The typed capture time with everything but digits, points and commas dropped, commas read as
// points; " " when nothing is left, and a "0" put before a leading point.
std::string CleanNumberText(std::string_view text);

// A cleaned text read as a decimal number with an optional fraction, up to a second point
// ("1.2.3" reads 1.2); 0 for a text without digits.
double NumberTextToFloat(std::string_view cleanedText);

// The capture time in whole seconds: rounded half to even, limited to 1..9999 and multiplied by
// 60 when timeMeasureIndex is 1 (minutes). Gives 1..9999 or 60..599940.
uint32_t CaptureSeconds(std::string_view captureTime, int timeMeasureIndex);

}  // namespace record
