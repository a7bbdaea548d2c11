// Any bytes as the settings file. Reading never fails; every number the program goes on with is
// the file's own where the file's text is a usable number and the key's default where it is
// not; the file survives being written out and read again; and what the buffer pass, the trace
// and the legend make of the values stays within bounds.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "measure/BufferAnalysis.h"
#include "scope/LegendText.h"
#include "scope/TraceDrawing.h"
#include "platform/profile/ProfileFile.h"
#include "platform/wavein/generator/SignalGenerator.h"
#include "settings/Settings.h"

namespace {

using profile::ProfileFile;

void Check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "broken: %.*s %.*s\n", int(what.size()), what.data(), int(detail.size()),
               detail.data());
  std::abort();
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The integer rule, read by the C library: decimal with a sign, or hexadecimal after "0x", "0X"
// or "$" without one, within 32 bits.
std::optional<int64_t> ReferenceInteger(std::string_view raw) {
  std::string_view text = profile::TrimBlanks(raw);
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  }
  std::string_view digits = text;
  if (base == 10 && (digits.starts_with('-') || digits.starts_with('+'))) digits.remove_prefix(1);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), base == 16 ? IsHexDigit : IsDecimalDigit)) {
    return std::nullopt;
  }
  const std::string number(text);
  errno = 0;
  const long long value = std::strtoll(number.c_str(), nullptr, base);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

// What a float key's text gives by the C library's reading: a number, none, or (for a decimal
// too close to zero for a normal double) either the default or a tiny number.
struct FloatReading {
  std::optional<double> Value;
  bool Tiny = false;
};

FloatReading ReferenceFloat(std::string_view raw, char separator) {
  std::string number(profile::TrimBlanks(raw));
  // The locale's separator, a point and a comma all mark the decimals; strtod stops at a second.
  for (char& c : number) {
    if (c == separator || c == '.' || c == ',') {
      c = '.';
    } else if (!IsDecimalDigit(c) && c != '+' && c != '-' && c != 'e' && c != 'E') {
      return {};  // hex floats, "inf", "nan", blanks inside
    }
  }
  if (number.empty()) return {};
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return {};
  if (errno == ERANGE) return std::isinf(value) ? FloatReading{} : FloatReading{{}, true};
  return {value};
}

class SettingsCheck {
 public:
  SettingsCheck(const ProfileFile& file, char separator) : file_(file), separator_(separator) {}

  void Integer(const char* section, const char* key, int64_t got, int64_t fallback,
               int64_t low = INT32_MIN, int64_t high = INT32_MAX) const {
    const std::optional<int64_t> number = Number(section, key);
    const bool usable = number && *number >= low && *number <= high;
    Check(got == (usable ? *number : fallback), section, key);
  }

  void Bool(const char* section, const char* key, bool got) const {
    const std::optional<int64_t> number = Number(section, key);
    Check(got == (number ? *number != 0 : false), section, key);
  }

  // A number that makes no sense for the key (usable false) gives the fallback too.
  void Float(const char* section, const std::string& key, double got, double fallback,
             bool (*usable)(double) = nullptr) const {
    const std::optional<std::string> text = file_.ReadValue(section, key);
    const FloatReading reading = text ? ReferenceFloat(*text, separator_) : FloatReading{};
    Check(std::isfinite(got), section, key);
    if (reading.Tiny) {
      Check(got == fallback || std::fabs(got) < DBL_MIN, section, key);
    } else if (reading.Value && usable != nullptr && !usable(*reading.Value)) {
      Check(got == fallback, section, key);
    } else {
      Check(got == reading.Value.value_or(fallback), section, key);
    }
  }

  void Text(const char* section, const std::string& key, const std::string& got,
            const std::string& fallback) const {
    Check(got == file_.ReadValue(section, key).value_or(fallback), section, key);
    Check(got.size() <= ProfileFile::MaxValueLength && got.find('\n') == std::string::npos,
          section, key);
  }

 private:
  std::optional<int64_t> Number(const char* section, const char* key) const {
    const std::optional<std::string> text = file_.ReadValue(section, key);
    return text ? ReferenceInteger(*text) : std::nullopt;
  }

  const ProfileFile& file_;
  char separator_;
};

// The keys and defaults as the settings file is documented, against what ReadSettings made.
void CheckEveryValue(const ProfileFile& file, char separator, const settings::Settings& s) {
  const SettingsCheck check(file, separator);
  check.Bool("Program", "Debug", s.DebugMode);
  check.Bool("Program", "XPlook", s.XPlook);
  check.Bool("Program", "ChannelR", s.ChannelR);
  check.Bool("Program", "ChannelL", s.ChannelL);
  check.Text("Devices", "Device Name", s.DeviceName, "Unknown");
  check.Text("Devices", "LineIn Name", s.LineInName, "Unknown");

  const measure::Calibration& cal = s.Cal;
  check.Integer("Calibration", "Zero left", cal.ZeroLeft, 0);
  check.Integer("Calibration", "Zero right", cal.ZeroRight, 0);
  check.Integer("Calibration", "MaxLevel", cal.MaxLevel, 16000, 1, 65535);
  // Volts above 0 and at most 1000; a range factor 0 (not calibrated) or 1e-6 to 1e6 in size.
  check.Float("Calibration", "MaxVoltage", cal.MaxVoltage, 0.1,
              [](double volts) { return volts > 0 && volts <= 1000; });
  const auto usableFactor = [](double factor) {
    return factor == 0 || (std::fabs(factor) >= 1e-6 && std::fabs(factor) <= 1e6);
  };
  Check(cal.VoltsPerCount == cal.MaxVoltage / cal.MaxLevel, "VoltsPerCount");

  const char* labels[] = {"", "0.3V", "3V", "30V", "3A"};
  bool allFactorsSet = true;
  for (int range = 1; range <= 4; ++range) {
    const std::string section = "Range" + std::to_string(range);
    check.Text(section.c_str(), "LabelL", cal.LabelL[range], labels[range]);
    check.Text(section.c_str(), "LabelR", cal.LabelR[range], labels[range]);
    check.Float(section.c_str(), "CalFactorL", cal.RangeTable[range].Left, 1.0, usableFactor);
    check.Float(section.c_str(), "CalFactorR", cal.RangeTable[range].Right, 1.0, usableFactor);
    allFactorsSet = allFactorsSet && cal.RangeTable[range].Left != 0.0 &&
                    cal.RangeTable[range].Right != 0.0;
  }
  Check(cal.IsCalibrated() == allFactorsSet, "IsCalibrated");

  const settings::VisibleCaptions& v = s.Visible;
  const settings::PanelCaptions& p = s.Panel;
  const struct {
    const char* key;
    const std::string& value;
    const char* fallback;
  } captions[] = {
      {"Caption", v.Caption, "Kalvinta and Devidozava"},
      {"ChannelA", v.ChannelA, "Channel A"},
      {"ChannelB", v.ChannelB, "Channel B"},
      {"Trigger", p.Trigger, "Trigger"},
      {"TriggerDisable", p.TriggerDisable, "Trig.disable"},
      {"TrigA", v.TrigA, "A"},
      {"TrigB", v.TrigB, "B"},
      {"TimeBase", v.TimeBase, "Time base:"},
      {"SavingDefinition", v.SavingDefinition, "Saving definitions"},
      {"RawData", p.RawData, "Raw data"},
      {"Start", p.Start, "Start"},
      {"Stop", p.Stop, "Stop"},
      {"StartSaving", p.StartSaving, "Start saving"},
      {"StopSaving", p.StopSaving, "Stop saving"},
      {"About", v.About, "About"},
      {"Calibrated", p.Calibrated, "Calibrated"},
      {"Help", v.Help, "Help"},
      {"Close", v.Close, "Close"},
      {"Hold", p.Hold, "Hold"},
      {"Release", p.Release, "Release"},
  };
  for (const auto& caption : captions) {
    check.Text("Visible", caption.key, caption.value, caption.fallback);
  }

  const wavein::GeneratorConfig defaults;
  const auto signal = [&](const std::string& suffix, const wavein::ChannelSignal& got,
                          const wavein::ChannelSignal& fallback) {
    check.Float("Generator", "Frequency" + suffix, got.Frequency, fallback.Frequency);
    check.Float("Generator", "Amplitude" + suffix, got.Amplitude, fallback.Amplitude);
    check.Float("Generator", "Offset" + suffix, got.Offset, fallback.Offset);
  };
  signal("A", s.Generator.A, defaults.A);
  signal("B", s.Generator.B, defaults.B);
}

// Every value of the settings as text, doubles to the last bit, for comparing two readings.
std::string Dump(const settings::Settings& s) {
  std::string text;
  const auto add = [&text](const std::string& value) { text += value + '\n'; };
  const auto number = [&add](double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%a", value);
    add(buffer);
  };
  for (bool flag : {s.DebugMode, s.XPlook, s.ChannelR, s.ChannelL}) add(flag ? "1" : "0");
  add(s.DeviceName);
  add(s.LineInName);
  const measure::Calibration& cal = s.Cal;
  for (double value : {double(cal.ZeroLeft), double(cal.ZeroRight), double(cal.MaxLevel),
                       cal.MaxVoltage, cal.VoltsPerCount}) {
    number(value);
  }
  for (int range = 1; range <= 4; ++range) {
    add(cal.LabelL[range]);
    add(cal.LabelR[range]);
    number(cal.RangeTable[range].Left);
    number(cal.RangeTable[range].Right);
  }
  const settings::VisibleCaptions& v = s.Visible;
  const settings::PanelCaptions& p = s.Panel;
  for (const std::string* caption :
       {&v.Caption, &v.ChannelA, &v.ChannelB, &v.TrigA, &v.TrigB, &v.TimeBase,
        &v.SavingDefinition, &v.About, &v.Help, &v.Close, &p.Trigger, &p.TriggerDisable,
        &p.RawData, &p.Calibrated, &p.Start, &p.Stop, &p.StartSaving, &p.StopSaving, &p.Hold,
        &p.Release}) {
    add(*caption);
  }
  for (const wavein::ChannelSignal& signal : {s.Generator.A, s.Generator.B}) {
    number(double(signal.Wave));
    number(signal.Frequency);
    number(signal.Amplitude);
    number(signal.Offset);
  }
  return text;
}

// A value that the reader gives back exactly as it was written: no blanks around it, no pair of
// quotes around it, one line and not longer than a value is read.
bool ReadsBackAsWritten(std::string_view value) {
  if (value.size() > ProfileFile::MaxValueLength) return false;
  if (value != profile::TrimBlanks(value)) return false;
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  return !quoted;
}

void CheckRoundTrips(const ProfileFile& file, char separator, const settings::Settings& s) {
  const std::string text = file.Text();
  const ProfileFile again = ProfileFile::FromText(text);
  Check(again.Text() == text, "Text() after FromText(Text())");
  Check(Dump(settings::ReadSettings(again, separator)) == Dump(s),
        "settings after FromText(Text())");

  // The capture dialog writes its file name into the same file: that changes nothing else.
  if (!ReadsBackAsWritten(s.DeviceName)) return;
  ProfileFile written = file;
  written.WriteString("Capture", "NameOfFile", s.DeviceName);
  Check(written.ReadValue("Capture", "NameOfFile") == s.DeviceName, "NameOfFile written");
  Check(Dump(settings::ReadSettings(written, separator)) == Dump(s), "settings after a write");
}

// What the program does with the values: a buffer pass of the generator's signal in the given
// ranges, the trace of the extreme samples in every range and the legend of every label.
void CheckConsumers(const settings::Settings& s, char separator, int rangeA, int rangeB) {
  constexpr uint32_t Rate = 44100;
  std::vector<int16_t> frames(2 * audio::FramesPerBuffer);
  wavein::SignalGenerator(s.Generator, Rate).Fill(frames.data(), audio::FramesPerBuffer);
  measure::PanelSnapshot panel;
  panel.A.Range = rangeA;
  panel.B.Range = rangeB;
  panel.A.TriggerDown = panel.A.TriggerEnabled = true;
  panel.A.TrigLevelPosition = int32_t(std::lround(0.9 * s.Cal.MaxLevel));
  const measure::AnalysisResult result = measure::AnalyseBuffer(
      measure::BufferFrames(frames.data(), frames.size()), panel, s.Cal, Rate, separator);
  for (const measure::ChannelResult& channel : {result.A, result.B}) {
    Check(!channel.Display.empty(), "readout text");
    Check(channel.Frequency >= 0 && channel.Frequency <= Rate, "frequency");
  }
  Check(result.Trigger.TriggerStart < audio::FramesPerBuffer, "trigger start");

  for (int range = 0; range <= 4; ++range) {
    panel.RawMode = range == 0;
    panel.A.Range = panel.B.Range = std::max(range, 1);
    const measure::PassMode mode = measure::SetUpMode(panel, s.Cal);
    for (const measure::ChannelMode& channel : {mode.A, mode.B}) {
      for (int16_t sample : {int16_t{INT16_MIN}, int16_t{0}, int16_t{INT16_MAX}}) {
        for (bool rawDataDown : {false, true}) {
          const scope::TraceChannel trace{true, channel.ZeroOffset, channel.TraceScale, -128, 0};
          const int32_t y = scope::TraceY(sample, trace, rawDataDown);
          // Far off the picture is fine; wrapped round to somewhere on it is not.
          Check(std::abs(int64_t{y}) <= (int64_t{1} << 24) + 512, "trace y");
        }
      }
    }
  }

  for (int range = 1; range <= 4; ++range) {
    for (const std::string& label : {s.Cal.LabelL[range], s.Cal.LabelR[range]}) {
      const scope::LegendText legend =
          scope::PerDivisionText(QString::fromStdString(label), separator);
      Check(legend.Ok() ? !legend.Text.isEmpty() : !legend.Error.isEmpty(), "legend", label);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ProfileFile file = ProfileFile::FromText(input);
  for (char separator : {'.', ','}) {
    const settings::Settings settings = settings::ReadSettings(file, separator);
    CheckEveryValue(file, separator, settings);
    // Writing and reading the text again does not depend on the separator.
    if (separator == '.') CheckRoundTrips(file, separator, settings);
    // The ranges of the pass follow from the input, so that over a run every one is tried.
    CheckConsumers(settings, separator, 1 + int(size % 4), 1 + int(size / 4 % 4));
  }
  return 0;
}
