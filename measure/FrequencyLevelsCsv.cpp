/*
 * Writes a heading and then one row per bin, each number going through one helper that appends it
 * and swaps in the decimal separator.
 */
#include "measure/FrequencyLevelsCsv.h"

#include <algorithm>
#include <charconv>

namespace {

void Append(std::string& out, double value, int decimals, char decimalSeparator) {
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string_view written(text, error == std::errc() ? end - text : 0);
  const std::size_t from = out.size();
  out += written;
  // Only the characters just added are searched, so earlier text is left alone: 10.7666 with a
  // decimal comma becomes 10,767.
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '.', decimalSeparator);
}

}  // namespace

std::string FrequencyLevelsCsv(const AnalyserResult& result, char decimalSeparator) {
  const char* unit = result.Calibrated ? "dBV" : "dB";
  std::string out = std::string("Frequency (Hz);A (") + unit + ");B (" + unit + ")\r\n";
  out.reserve(out.size() + SpectrumBins * 32);
  for (int32_t k = 0; k < SpectrumBins; ++k) {
    Append(out, BinHertz(k, result.SampleRate), 3, decimalSeparator);
    for (const AnalyserChannel* channel : {&result.A, &result.B}) {
      out += ';';
      // The semicolon is already out, so a channel that is off still leaves the row its three
      // columns.
      if (channel->On) Append(out, LevelDb(channel->Spectrum[k]), 2, decimalSeparator);
    }
    out += "\r\n";
  }
  return out;
}
