#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/SevenDigits.h"

namespace tools {

// A number of the tool's machine output: seven significant digits, finer than any reading
// needs and the same text wherever it runs (a point as decimal separator whatever the locale);
// nothing where the value does not exist or is no finite number, which leaves its field empty.
class NumberText {
 public:
  explicit NumberText(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return;
    size_ = SevenDigits(text_.data(), *value);
  }
  std::string_view View() const { return {text_.data(), size_}; }

 private:
  std::array<char, 32> text_{};
  std::size_t size_ = 0;
};

inline void WriteNumber(std::ostream& out, std::optional<double> value) {
  const NumberText text(value);
  out.write(text.View().data(), static_cast<std::streamsize>(text.View().size()));
}

// The same number as the next tab-separated field of a line.
inline void WriteNumberField(std::ostream& out, std::optional<double> value) {
  out << '\t';
  WriteNumber(out, value);
}

// The same field appended to a line that is written at once: one write a line costs less than
// a write for each field.
inline void AppendNumberField(std::string& line, std::optional<double> value) {
  line += '\t';
  line += NumberText(value).View();
}

}  // namespace tools
