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
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '.', decimalSeparator);
}

}  // namespace

std::string FrequencyLevelsCsv(const AnalyserResult& result, char decimalSeparator) {
  const char* unit = result.Calibrated ? "dBV" : "dB";
  std::string out = std::string("Frequency (Hz);A (") + unit + ");B (" + unit + ")\r\n";
  const int32_t bins = BinsOf(result.Points);
  out.reserve(out.size() + static_cast<std::size_t>(bins) * 32);
  for (int32_t k = 0; k < bins; ++k) {
    Append(out, BinHertz(k, result.SampleRate, result.Points), 3, decimalSeparator);
    for (const AnalyserChannel* channel : {&result.A, &result.B}) {
      out += ';';
      const auto bin = static_cast<std::size_t>(k);
      if (channel->On && bin < channel->Spectrum.size()) {
        Append(out, LevelDb(channel->Spectrum[bin]), 2, decimalSeparator);
      }
    }
    out += "\r\n";
  }
  return out;
}
