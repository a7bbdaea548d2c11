/*
 * Fills one Settings value from the settings file, section by section, without changing the file.
 * Defaults come partly from literals here and partly from the members' initial values, which are
 * handed in as fallbacks; changing such an initialiser therefore changes what a missing key gives.
 * The decimal separator is passed on to each floating-point read.
 */
#include "settings/Settings.h"

namespace {

// The signal arrives by value holding the defaults and is returned with what the file overrides.
// The suffix completes the key names: "A" reads WaveA, FrequencyA, AmplitudeA and OffsetA.
wavein::ChannelSignal ReadSignal(const profile::ProfileFile& file, const std::string& suffix,
                                 wavein::ChannelSignal signal, char separator) {
  const char* section = "Generator";
  if (auto wave = file.ReadValue(section, "Wave" + suffix)) {
    // A word that ParseWaveform rejects leaves the default wave, just as a missing key does.
    if (auto parsed = wavein::ParseWaveform(*wave)) signal.Wave = *parsed;
  }
  signal.Frequency = file.ReadFloat(section, "Frequency" + suffix, signal.Frequency, separator);
  signal.Amplitude = file.ReadFloat(section, "Amplitude" + suffix, signal.Amplitude, separator);
  signal.Offset = file.ReadFloat(section, "Offset" + suffix, signal.Offset, separator);
  return signal;
}

}  // namespace

Settings ReadSettings(const profile::ProfileFile& file, char separator) {
  Settings s;
  s.DebugMode = file.ReadBool("Program", "Debug", false);
  s.XPlook = file.ReadBool("Program", "XPlook", false);
  s.ChannelR = file.ReadBool("Program", "ChannelR", false);
  s.ChannelL = file.ReadBool("Program", "ChannelL", false);

  s.DeviceName = file.ReadString("Devices", "Device Name", NotConfigured);
  s.LineInName = file.ReadString("Devices", "LineIn Name", NotConfigured);

  Calibration& cal = s.Cal;
  cal.ZeroLeft = file.ReadInteger("Calibration", "Zero left", 0);
  cal.ZeroRight = file.ReadInteger("Calibration", "Zero right", 0);
  // MaxLevel is a 16-bit count that divides the scale: 0 or anything outside 16 bits is as
  // unusable as a word, and gives the default like any other unusable value.
  const int32_t maxLevel = file.ReadInteger("Calibration", "MaxLevel", 16000);
  // The range is checked before the cast, since 65536 would wrap to 0 and then divide the voltage
  // below.
  cal.MaxLevel = (maxLevel >= 1 && maxLevel <= 65535) ? uint16_t(maxLevel) : uint16_t(16000);
  cal.MaxVoltage = file.ReadFloat("Calibration", "MaxVoltage", 0.1, separator);
  // Derived from the two values above, so it has to come after both; the defaults give 0.1 / 16000
  // = 0.00000625.
  cal.VoltsPerCount = cal.MaxVoltage / cal.MaxLevel;

  // The range number is both the section's suffix and the array index, so element 0 is not filled
  // here.
  for (int range = 1; range <= 4; ++range) {
    const std::string section = "Range" + std::to_string(range);
    cal.LabelL[range] = file.ReadString(section, "LabelL", cal.LabelL[range]);
    cal.LabelR[range] = file.ReadString(section, "LabelR", cal.LabelR[range]);
    cal.RangeTable[range].Left = file.ReadFloat(section, "CalFactorL", 1.0, separator);
    cal.RangeTable[range].Right = file.ReadFloat(section, "CalFactorR", 1.0, separator);
  }

  const char* visible = "Visible";
  VisibleCaptions& v = s.Visible;
  PanelCaptions& p = s.Panel;
  // The caption passed in is fallback and destination at once, so its built-in text survives a
  // missing key.
  auto read = [&](const char* key, std::string& value) {
    value = file.ReadString(visible, key, value);
  };
  read("Caption", v.Caption);
  read("ChannelA", v.ChannelA);
  read("ChannelB", v.ChannelB);
  read("Trigger", p.Trigger);
  read("TriggerDisable", p.TriggerDisable);
  read("TrigA", v.TrigA);
  read("TrigB", v.TrigB);
  read("TimeBase", v.TimeBase);
  read("SavingDefinition", v.SavingDefinition);
  read("RawData", p.RawData);
  read("Start", p.Start);
  read("Stop", p.Stop);
  read("StartSaving", p.StartSaving);
  read("StopSaving", p.StopSaving);
  read("About", v.About);
  read("Calibrated", p.Calibrated);
  read("Help", v.Help);
  read("Close", v.Close);
  read("Hold", p.Hold);
  read("Release", p.Release);

  s.Generator.A = ReadSignal(file, "A", s.Generator.A, separator);
  s.Generator.B = ReadSignal(file, "B", s.Generator.B, separator);
  return s;
}
