#include "platform/profile/ProfileNumbers.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace profile {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Digits only: from_chars alone would also take a sign after a hex prefix ("0x-5").
std::optional<int32_t> ParseDigits(std::string_view digits, int base, bool negative) {
  auto isDigitOfBase = base == 16 ? IsHexDigit : IsDigit;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigitOfBase)) {
    return std::nullopt;
  }
  // Read as 64 bits so that the magnitude of INT32_MIN fits before the sign is applied.
  int64_t magnitude = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base).ec !=
      std::errc()) {
    return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return int32_t(value);
}

// Skips a run of digits and tells whether there was at least one.
bool SkipDigits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos > start;
}

bool IsDecimalMark(char c, char decimalSeparator) {
  return c == '.' || c == ',' || c == decimalSeparator;
}

// Checks the whole grammar first, so that from_chars only ever sees a plain decimal number.
bool IsDecimalNumber(std::string_view text, char decimalSeparator) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  bool hasDigits = SkipDigits(text, pos);
  if (pos < text.size() && IsDecimalMark(text[pos], decimalSeparator)) {
    ++pos;
    hasDigits = SkipDigits(text, pos) || hasDigits;
  }
  if (!hasDigits) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (!SkipDigits(text, pos)) return false;
  }
  return pos == text.size();
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int32_t> ParseInteger(std::string_view text) {
  text = TrimBlanks(text);
  if (text.starts_with("0x") || text.starts_with("0X")) {
    return ParseDigits(text.substr(2), 16, false);
  }
  if (text.starts_with('$')) return ParseDigits(text.substr(1), 16, false);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return ParseDigits(text, 10, negative);
}

std::optional<double> ParseFloat(std::string_view text, char decimalSeparator) {
  text = TrimBlanks(text);
  if (!IsDecimalNumber(text, decimalSeparator)) return std::nullopt;
  // from_chars takes neither a leading plus nor any separator but the point.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::string plain(text);
  std::replace_if(plain.begin(), plain.end(),
                  [decimalSeparator](char c) { return IsDecimalMark(c, decimalSeparator); }, '.');
  double value = 0.0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

std::string FormatFloat(double value, char decimalSeparator) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

}  // namespace profile
