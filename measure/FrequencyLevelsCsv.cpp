/*
 * Builds the whole table in one string, converting each bin's stored power to a level as its line
 * is written.
 */
#include "measure/FrequencyLevelsCsv.h"

#include "measure/CsvNumber.h"

namespace measure {

std::string FrequencyLevelsCsv(const AnalyserResult& result, char decimalSeparator) {
  const char* unit = result.Calibrated ? "dBV" : "dB";
  std::string out = std::string("Frequency (Hz);A (") + unit + ");B (" + unit + ")\r\n";
  const int32_t bins = BinsOf(result.Points);
  // A line such as 24000.000;-120.50;-120.50 takes 27 bytes with its line end, so 32 a bin spares
  // regrowth.
  out.reserve(out.size() + static_cast<std::size_t>(bins) * 32);
  for (int32_t k = 0; k < bins; ++k) {
    AppendFixed(out, BinHertz(k, result.SampleRate, result.Points), 3, decimalSeparator);
    for (const AnalyserChannel* channel : {&result.A, &result.B}) {
      out += ';';
      const auto bin = static_cast<std::size_t>(k);
      // The semicolon is already out, so a bin beyond a short or empty spectrum leaves its field
      // blank and the columns aligned.
      if (channel->On && bin < channel->Spectrum.size()) {
        AppendFixed(out, LevelDb(channel->Spectrum[bin]), 2, decimalSeparator);
      }
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace measure
