/*
 * Builds the main window's Settings from the settings file and words the messages about values it
 * could not use. ReadSettings fetches the values through one Reader, which returns what the file
 * holds when it is usable and the given default otherwise, and records each rejected value in
 * Settings::Unused. A missing key gives the default without a record. UnusedValueLine and
 * UnusedValuesSummary turn those records into text.
 */
#include "settings/Settings.h"

#include <cmath>
#include <functional>

namespace settings {

namespace {

using profile::FormatFloat;

// Volts at the card's input that give MaxLevel counts: a line input takes a few volts, and
// what the ranges add in front of it is in their factors.
constexpr double LargestMaxVoltage = 1000;
// A range's factor scales the card's volts to the probe's; 0 marks the input as not
// calibrated. Beyond these a readout would be nothing a sound card can measure.
constexpr double SmallestFactor = 1e-6;
constexpr double LargestFactor = 1e6;

// The names serve as the default shown in an UnusedValue. The empty string covers a number cast to
// Waveform that matches no enumerator.
const char* WaveName(wavein::Waveform wave) {
  switch (wave) {
    case wavein::Waveform::Sine: return "sine";
    case wavein::Waveform::Square: return "square";
    case wavein::Waveform::Triangle: return "triangle";
    case wavein::Waveform::Sawtooth: return "sawtooth";
    case wavein::Waveform::Dc: return "dc";
  }
  return "";
}

// Reads typed values by the file's rules and notes every value present that is not used.
class Reader {
 public:
  // Keeps references, so the file and the list must outlive the Reader.
  Reader(const profile::ProfileFile& file, char separator, std::vector<UnusedValue>& unused)
      : file_(file), separator_(separator), unused_(unused) {}

  std::string Text(const std::string& section, const char* key, const std::string& fallback) {
    return file_.ReadString(section, key, fallback);
  }

  // 0 is false, any other whole number true.
  bool Bool(const char* section, const char* key, bool fallback) {
    const std::optional<std::string> value = file_.ReadValue(section, key);
    if (!value) return fallback;
    // 2 and -1 are true; "yes" is noted and gives the fallback.
    if (const std::optional<int32_t> number = profile::ParseInteger(*value)) return *number != 0;
    Note(section, key, *value, "not a whole number", fallback ? "1" : "0");
    return fallback;
  }

  int32_t Integer(const char* section, const char* key, int32_t fallback,
                  int32_t least = INT32_MIN, int32_t most = INT32_MAX) {
    const std::optional<std::string> value = file_.ReadValue(section, key);
    if (!value) return fallback;
    const std::optional<int32_t> number = profile::ParseInteger(*value);
    if (!number) {
      Note(section, key, *value, "not a whole number", std::to_string(fallback));
      return fallback;
    }
    // Out of range is refused, not clamped: MaxLevel=0 is noted with "must lie between 1 and
    // 65535" and 16000 is used.
    if (*number < least || *number > most) {
      Note(section, key, *value,
           "must lie between " + std::to_string(least) + " and " + std::to_string(most),
           std::to_string(fallback));
      return fallback;
    }
    return *number;
  }

  // A number that also has to make sense as what it sets; why says what sense is.
  double Float(const std::string& section, const std::string& key, double fallback,
               const std::function<bool(double)>& makesSense = {}, const std::string& why = "") {
    const std::optional<std::string> value = file_.ReadValue(section, key);
    if (!value) return fallback;
    const std::optional<double> number = profile::ParseFloat(*value, separator_);
    if (!number) {
      Note(section, key, *value, "not a number", FormatFloat(fallback, separator_));
      return fallback;
    }
    // An empty function converts to false, so a caller that gives no rule accepts any number that
    // parses.
    if (makesSense && !makesSense(*number)) {
      Note(section, key, *value, why, FormatFloat(fallback, separator_));
      return fallback;
    }
    return *number;
  }

  wavein::Waveform Wave(const char* section, const std::string& key, wavein::Waveform fallback) {
    const std::optional<std::string> value = file_.ReadValue(section, key);
    if (!value) return fallback;
    if (const std::optional<wavein::Waveform> wave = wavein::ParseWaveform(*value)) return *wave;
    Note(section, key, *value, "not sine, square, triangle, sawtooth or dc", WaveName(fallback));
    return fallback;
  }

 private:
  void Note(const std::string& section, const std::string& key, const std::string& value,
            const std::string& why, const std::string& fallback) {
    // All five members are strings, so a wrong order here would still compile and show up just in
    // the messages.
    unused_.push_back({section, key, value, why, fallback});
  }

  const profile::ProfileFile& file_;
  char separator_;
  std::vector<UnusedValue>& unused_;
};

// The signal comes in holding the defaults and goes out with the file's values over them. The
// suffix completes the keys: "A" gives WaveA, FrequencyA, AmplitudeA and OffsetA.
wavein::ChannelSignal ReadSignal(Reader& read, const std::string& suffix,
                                 wavein::ChannelSignal signal) {
  const char* section = "Generator";
  signal.Wave = read.Wave(section, "Wave" + suffix, signal.Wave);
  signal.Frequency = read.Float(section, "Frequency" + suffix, signal.Frequency);
  signal.Amplitude = read.Float(section, "Amplitude" + suffix, signal.Amplitude);
  signal.Offset = read.Float(section, "Offset" + suffix, signal.Offset);
  return signal;
}

}  // namespace

Settings ReadSettings(const profile::ProfileFile& file, char separator) {
  Settings s;
  // The Reader writes into s.Unused, so s has to exist first and stay in place until the last
  // read.
  Reader read(file, separator, s.Unused);
  s.DebugMode = read.Bool("Program", "Debug", false);
  s.XPlook = read.Bool("Program", "XPlook", false);
  s.ChannelR = read.Bool("Program", "ChannelR", false);
  s.ChannelL = read.Bool("Program", "ChannelL", false);

  s.DeviceName = read.Text("Devices", "Device Name", NotConfigured);
  s.LineInName = read.Text("Devices", "LineIn Name", NotConfigured);

  measure::Calibration& cal = s.Cal;
  cal.ZeroLeft = read.Integer("Calibration", "Zero left", 0);
  cal.ZeroRight = read.Integer("Calibration", "Zero right", 0);
  // A 16-bit count that divides the scale.
  cal.MaxLevel = uint16_t(read.Integer("Calibration", "MaxLevel", 16000, 1, 65535));
  cal.MaxVoltage = read.Float(
      "Calibration", "MaxVoltage", 0.1,
      [](double volts) { return volts > 0 && volts <= LargestMaxVoltage; },
      "must lie above 0 and at most " + FormatFloat(LargestMaxVoltage, separator));
  // Derived, so it has to follow both reads: the defaults give 0.1 / 16000 = 0.00000625 volts per
  // count.
  cal.VoltsPerCount = cal.MaxVoltage / cal.MaxLevel;

  // The size is what is limited, so a negative factor such as -1 passes. 0 lies below the smallest
  // size and needs its own test; NaN fails each comparison and is refused.
  const auto usableFactor = [](double factor) {
    const double size = std::abs(factor);
    return factor == 0 || (size >= SmallestFactor && size <= LargestFactor);
  };
  const std::string factorRule = "must be 0 (not calibrated) or between " +
                                 FormatFloat(SmallestFactor, separator) + " and " +
                                 FormatFloat(LargestFactor, separator) + " in size";
  // Sections Range1 to Range4 fill the entries of the same index; entry 0 is not read from the
  // file.
  for (int range = 1; range <= 4; ++range) {
    const std::string section = "Range" + std::to_string(range);
    cal.LabelL[range] = read.Text(section, "LabelL", cal.LabelL[range]);
    cal.LabelR[range] = read.Text(section, "LabelR", cal.LabelR[range]);
    cal.RangeTable[range].Left = read.Float(section, "CalFactorL", 1.0, usableFactor, factorRule);
    cal.RangeTable[range].Right =
        read.Float(section, "CalFactorR", 1.0, usableFactor, factorRule);
  }

  const char* visible = "Visible";
  VisibleCaptions& v = s.Visible;
  PanelCaptions& p = s.Panel;
  // value is both the default and the target, so a missing key leaves the caption set in the
  // struct. Fixed captions and those that follow a button's state share this one section.
  auto caption = [&](const char* key, std::string& value) {
    value = read.Text(visible, key, value);
  };
  caption("Caption", v.Caption);
  caption("ChannelA", v.ChannelA);
  caption("ChannelB", v.ChannelB);
  caption("Trigger", p.Trigger);
  caption("TriggerDisable", p.TriggerDisable);
  caption("TrigA", v.TrigA);
  caption("TrigB", v.TrigB);
  caption("TimeBase", v.TimeBase);
  caption("SavingDefinition", v.SavingDefinition);
  caption("RawData", p.RawData);
  caption("Start", p.Start);
  caption("Stop", p.Stop);
  caption("StartSaving", p.StartSaving);
  caption("StopSaving", p.StopSaving);
  caption("About", v.About);
  caption("Calibrated", p.Calibrated);
  caption("Help", v.Help);
  caption("Close", v.Close);
  caption("Hold", p.Hold);
  caption("Release", p.Release);

  s.Generator.A = ReadSignal(read, "A", s.Generator.A);
  s.Generator.B = ReadSignal(read, "B", s.Generator.B);
  return s;
}

std::string UnusedValueLine(const UnusedValue& unused) {
  return "[" + unused.Section + "] " + unused.Key + "=" + unused.Value + " is not used: " + unused.Why + "; the default " + unused.Default + " is used.";
}

std::string UnusedValuesSummary(const std::vector<UnusedValue>& unused) {
  if (unused.empty()) return "";
  // One value is given in full; several are named by section and key alone, which keeps the line
  // short: "[Calibration] MaxLevel, [Range1] CalFactorL".
  if (unused.size() == 1) {
    const UnusedValue& only = unused.front();
    return "Kalvinta.ini: [" + only.Section + "] " + only.Key + "=" + only.Value +
           " is not used (" + only.Why + "); the default " + only.Default + " is used";
  }
  std::string line = "Kalvinta.ini: " + std::to_string(unused.size()) +
                     " values are not used, the defaults in their place:";
  for (const UnusedValue& value : unused) {
    // The first entry is told by its address, which works because value is a reference into the
    // vector; a copy would put a comma before the first one too.
    line += (&value == &unused.front() ? " [" : ", [") + value.Section + "] " + value.Key;
  }
  return line + " (see the debug log)";
}

}  // namespace settings
