/*
 * Loads and stores the choices of the response window, with the values of both kinds of sweep kept
 * side by side whatever the mode. Reading starts from a default ResponseSettings and offers each
 * field's own default as the fallback, which ReadWithin also returns for a number out of range.
 * Writing puts down the whole section, and SaveResponseSettings runs it on the file through
 * UpdateSettingsFile.
 */
#include "settings/ResponseSettings.h"

#include <cmath>

#include "settings/SectionUpdate.h"

namespace settings {

namespace {

// The number under key when it lies within low .. high, else the fallback.
double ReadWithin(const profile::ProfileFile& file, const char* key, double low, double high,
                  double fallback, char decimalSeparator) {
  const double value = file.ReadFloat(ResponseSection, key, fallback, decimalSeparator);
  // Both limits are allowed, and a number outside them is replaced, not clamped: a LevelDbfs of 6
  // gives the default -30, not 0.
  return std::isfinite(value) && value >= low && value <= high ? value : fallback;
}

}  // namespace

ResponseSettings ReadResponseSettings(const profile::ProfileFile& file, char decimalSeparator) {
  ResponseSettings s;
  using R = ResponseSettings;
  const auto within = [&](const char* key, double low, double high, double fallback) {
    return ReadWithin(file, key, low, high, fallback, decimalSeparator);
  };
  // The match is exact, letter case included: any text but Level means a frequency sweep.
  // WriteResponseSettings must keep to this spelling.
  s.LevelSweep = file.ReadString(ResponseSection, "Mode", "Frequency") == "Level";
  // F1 and F2 are checked apart from each other, so F1 may come back above F2.
  s.F1 = within("F1", 1.0, R::MaxFrequencyHz, s.F1);
  s.F2 = within("F2", 1.0, R::MaxFrequencyHz, s.F2);
  const int32_t points = file.ReadInteger(ResponseSection, "PointsPerDecade", s.PointsPerDecade);
  if (points >= 1 && points <= R::MaxPointsPerDecade) s.PointsPerDecade = points;
  s.LevelDbfs = within("LevelDbfs", R::LowestLevelDbfs, 0.0, s.LevelDbfs);
  s.AutoStep = file.ReadBool(ResponseSection, "AutoStep", s.AutoStep);
  // Read even when AutoStep is on, so that the chosen length is still there once it is switched
  // off.
  s.StepSeconds = within("StepSeconds", R::MinStepSeconds, R::MaxStepSeconds, s.StepSeconds);
  s.FrequencyHz = within("Frequency", 1.0, R::MaxFrequencyHz, s.FrequencyHz);
  s.L1Dbfs = within("L1Dbfs", R::LowestLevelDbfs, 0.0, s.L1Dbfs);
  s.L2Dbfs = within("L2Dbfs", R::LowestLevelDbfs, 0.0, s.L2Dbfs);
  s.StepDb = within("StepDb", 0.1, 20.0, s.StepDb);
  s.Output = file.ReadString(ResponseSection, "Output", "");
  return s;
}

void WriteResponseSettings(profile::ProfileFile& file, const ResponseSettings& s,
                           char decimalSeparator) {
  const auto number = [&](const char* key, double value) {
    file.WriteFloat(ResponseSection, key, value, decimalSeparator);
  };
  file.WriteString(ResponseSection, "Mode", s.LevelSweep ? "Level" : "Frequency");
  number("F1", s.F1);
  number("F2", s.F2);
  file.WriteInteger(ResponseSection, "PointsPerDecade", s.PointsPerDecade);
  number("LevelDbfs", s.LevelDbfs);
  file.WriteBool(ResponseSection, "AutoStep", s.AutoStep);
  number("StepSeconds", s.StepSeconds);
  number("Frequency", s.FrequencyHz);
  number("L1Dbfs", s.L1Dbfs);
  number("L2Dbfs", s.L2Dbfs);
  number("StepDb", s.StepDb);
  file.WriteString(ResponseSection, "Output", s.Output);
}

bool SaveResponseSettings(const std::string& path, const ResponseSettings& settings,
                          char decimalSeparator, std::string* reason) {
  return UpdateSettingsFile(
      path,
      [&](profile::ProfileFile& file) { WriteResponseSettings(file, settings, decimalSeparator); },
      reason);
}

}  // namespace settings
