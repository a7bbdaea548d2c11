#pragma once

#include <algorithm>
#include <charconv>
#include <string>

namespace measure {

// A number of a text table for people (the spreadsheets the exports go to): fixed decimals, the
// user's decimal separator, appended to out.
inline void AppendFixed(std::string& out, double value, int decimals, char decimalSeparator) {
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  const std::size_t from = out.size();
  out.append(text, error == std::errc() ? static_cast<std::size_t>(end - text) : 0);
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '.', decimalSeparator);
}

}  // namespace measure
