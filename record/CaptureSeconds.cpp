#include "record/CaptureSeconds.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace record {

std::string CleanNumberText(std::string_view text) {
  std::string cleaned;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      cleaned += c;
    } else if (c == '.' || c == ',') {
      cleaned += '.';
    }
  }
  if (cleaned.empty()) return " ";
  if (cleaned.front() == '.') cleaned.insert(0, 1, '0');
  return cleaned;
}

double NumberTextToFloat(std::string_view cleanedText) {
  double value = 0;
  const char* first = cleanedText.data();
  const std::errc error =
      std::from_chars(first, first + cleanedText.size(), value, std::chars_format::fixed).ec;
  if (error == std::errc::result_out_of_range) {
    // Hundreds of typed digits: huge when a non-zero digit stands before the point, else tiny.
    return cleanedText.find_first_of("123456789") < cleanedText.find('.') ? HUGE_VAL : 0.0;
  }
  return error == std::errc{} ? value : 0.0;
}

uint32_t CaptureSeconds(std::string_view captureTime, int timeMeasureIndex) {
  // The default rounding mode of nearbyint takes a half to the even neighbour.
  const double rounded = std::nearbyint(NumberTextToFloat(CleanNumberText(captureTime)));
  const auto seconds = static_cast<uint32_t>(std::clamp(rounded, 1.0, 9999.0));
  return timeMeasureIndex == 1 ? seconds * 60 : seconds;
}

}  // namespace record
