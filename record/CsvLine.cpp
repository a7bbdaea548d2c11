/*
 * Formats the lines of a sampled recording and its progress text as plain strings, keeping no
 * state between calls. CsvLine joins the time from CsvTimeField and the two readouts, each cut by
 * Trimmed, with semicolons.
 */
#include "record/CsvLine.h"

#include <algorithm>
#include <charconv>

namespace record {

namespace {

std::string_view Trimmed(std::string_view text) {
  // The cast keeps bytes above 127, as in UTF-8 text, from comparing as negative where char is
  // signed and being cut as blanks.
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string CsvTimeField(uint32_t savedSamples, uint32_t intervalMs, char decimalSeparator) {
  // Multiplied as double because the product can pass 32 bits; sample 3 at 500 ms gives 1.5,
  // written 1,5 with a comma separator.
  const double seconds = double(savedSamples) * intervalMs / 1000;
  // to_chars, not printf: the C locale that Qt sets from the environment must not leak in.
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, seconds, std::chars_format::general, 15).ptr;
  std::string field(text, end);
  std::replace(field.begin(), field.end(), '.', decimalSeparator);
  return field;
}

std::string CsvLine(uint32_t savedSamples, uint32_t intervalMs, char decimalSeparator,
                    std::string_view readoutA, std::string_view readoutB) {
  std::string line = CsvTimeField(savedSamples, intervalMs, decimalSeparator);
  line += ';';
  line += Trimmed(readoutA);
  line += ';';
  line += Trimmed(readoutB);
  return line;
}

std::string SavedSamplesText(uint32_t savedSamples, uint32_t plannedSamples) {
  return "Saved samples: " + std::to_string(savedSamples) + "/" + std::to_string(plannedSamples);
}

}  // namespace record
