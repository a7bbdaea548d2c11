#pragma once

#include <charconv>
#include <optional>
#include <ostream>

// A number of the tool's machine output: seven significant digits, finer than any reading
// needs and the same text wherever it runs (a point as decimal separator whatever the locale);
// nothing where the value does not exist, which leaves its field empty.
inline void WriteNumber(std::ostream& out, std::optional<double> value) {
  if (!value) return;
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, *value, std::chars_format::general, 7);
  if (error == std::errc()) out.write(text, end - text);
}

// The same number as the next tab-separated field of a line.
inline void WriteNumberField(std::ostream& out, std::optional<double> value) {
  out << '\t';
  WriteNumber(out, value);
}
