/*
 * Carries the analyser's choices between their struct and one section of the settings file.
 * Reading puts a default or the nearest bound in place of an unusable value. Saving loads the
 * present file first, overwrites this section's keys in it and writes the whole back.
 */
#include "settings/AnalyserSettings.h"

#include <algorithm>

AnalyserSettings ReadAnalyserSettings(const profile::ProfileFile& file) {
  AnalyserSettings settings;
  const int32_t width = file.ReadInteger(AnalyserSection, "Width", 0);
  const int32_t height = file.ReadInteger(AnalyserSection, "Height", 0);
  // The size decides whether a place was stored: a missing or non-positive Width or Height leaves
  // Place empty, whatever Left and Top say.
  if (width > 0 && height > 0) {
    settings.Place = AnalyserPlace{file.ReadInteger(AnalyserSection, "Left", 0),
                                   file.ReadInteger(AnalyserSection, "Top", 0), width, height};
  }
  // The comparison is exact, so any other spelling, "flattop" included, means Hann.
  settings.FlatTop = file.ReadString(AnalyserSection, "Window", "Hann") == "FlatTop";
  // A stored 0 becomes 1, and 500 becomes 100.
  settings.Average = std::clamp(file.ReadInteger(AnalyserSection, "Average", 1), 1,
                                AnalyserSettings::MaxAverage);
  settings.LogFrequency = file.ReadBool(AnalyserSection, "LogFrequency", false);
  settings.SingleShot = file.ReadBool(AnalyserSection, "SingleShot", false);
  return settings;
}

void WriteAnalyserSettings(profile::ProfileFile& file, const AnalyserSettings& settings) {
  // Without a place the four keys are not touched, so one stored earlier stays in the file.
  if (settings.Place) {
    file.WriteInteger(AnalyserSection, "Left", settings.Place->Left);
    file.WriteInteger(AnalyserSection, "Top", settings.Place->Top);
    file.WriteInteger(AnalyserSection, "Width", settings.Place->Width);
    file.WriteInteger(AnalyserSection, "Height", settings.Place->Height);
  }
  file.WriteString(AnalyserSection, "Window", settings.FlatTop ? "FlatTop" : "Hann");
  file.WriteInteger(AnalyserSection, "Average", settings.Average);
  file.WriteBool(AnalyserSection, "LogFrequency", settings.LogFrequency);
  file.WriteBool(AnalyserSection, "SingleShot", settings.SingleShot);
}

bool SaveAnalyserSettings(const std::string& path, const AnalyserSettings& settings,
                          std::string* reason) {
  // A file that is there but cannot be read is left alone: written from nothing, it would lose
  // every other section.
  bool missing = false;
  std::optional<profile::ProfileFile> file = profile::ProfileFile::Read(path, reason, &missing);
  if (!file && !missing) return false;
  if (!file) file.emplace();
  WriteAnalyserSettings(*file, settings);
  return file->Save(path, reason);
}
