#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/profile/ProfileFile.h"

// Section Analyser of the settings file: where the analyser window was and what was chosen in
// it. A missing or unusable value gives the default, as everywhere in the file.
struct AnalyserPlace {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

struct AnalyserSettings {
  std::optional<AnalyserPlace> Place;  // empty until the window has been shown once
  bool FlatTop = false;                // the spectrum's window: Hann unless the flat top
  int32_t Average = 1;                 // 1 .. MaxAverage buffers
  bool LogFrequency = false;
  bool SingleShot = false;

  static constexpr int32_t MaxAverage = 100;
};

inline constexpr const char* AnalyserSection = "Analyser";

AnalyserSettings ReadAnalyserSettings(const profile::ProfileFile& file);
void WriteAnalyserSettings(profile::ProfileFile& file, const AnalyserSettings& settings);

// Writes the section into the settings file at path, keeping every other line of it; false and
// *reason when the file cannot be written.
bool SaveAnalyserSettings(const std::string& path, const AnalyserSettings& settings,
                          std::string* reason);
