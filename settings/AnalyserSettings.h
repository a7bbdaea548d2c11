#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/profile/ProfileFile.h"

namespace settings {

// Section Analyser of the settings file: where the analyser window was and what was chosen in
// it. A missing or unusable value gives the default, as everywhere in the file.
struct AnalyserPlace {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// The spectrum's window, key Window: Hann, FlatTop, BlackmanHarris (7 terms), Rectangular.
enum class WindowSetting : int32_t { Hann, FlatTop, BlackmanHarris, Rectangular };
// The band of THD+N and noise, key Bandwidth: 20-20000, 22-22000 or full (clipped to the rate).
enum class BandwidthSetting : int32_t { Audio20k, Audio22k, Full };
// The unit of the levels, key LevelUnit: dBV, dBu, dBFS, or dBr re the stored reference.
enum class LevelUnitSetting : int32_t { Dbv, Dbu, Dbfs, Dbr };

struct AnalyserSettings {
  std::optional<AnalyserPlace> Place;  // empty until the window has been shown once
  WindowSetting Window = WindowSetting::Hann;
  int32_t Points = MinPoints;  // the transform's length, a power of two
  int32_t Average = 1;         // 1 .. MaxAverage buffers, for the spectrum and the figures
  BandwidthSetting Bandwidth = BandwidthSetting::Audio20k;
  bool AWeighting = false;  // key Weighting: none or A
  LevelUnitSetting LevelUnit = LevelUnitSetting::Dbv;
  // The RMS level that dBr is relative to, in volts when ReferenceCalibrated, else in counts;
  // empty until "Set reference" has been pressed.
  std::optional<double> Reference;
  bool ReferenceCalibrated = true;
  bool Density = false;  // key Scale: the spectrum per bin (PerBin) or per root hertz (Density)
  bool LogFrequency = false;
  bool PeakHold = false;
  bool SingleShot = false;

  static constexpr int32_t MaxAverage = 100;
  static constexpr int32_t MinPoints = 4096;
  static constexpr int32_t MaxPoints = 65536;
};

inline constexpr const char* AnalyserSection = "Analyser";

// The reference is a number with a fraction, written with the locale's decimal separator as
// every such number in the file.
AnalyserSettings ReadAnalyserSettings(const profile::ProfileFile& file, char decimalSeparator);
void WriteAnalyserSettings(profile::ProfileFile& file, const AnalyserSettings& settings,
                           char decimalSeparator);

// Writes the section into the settings file at path, keeping every other line of it; false and
// *reason when the file cannot be written.
bool SaveAnalyserSettings(const std::string& path, const AnalyserSettings& settings,
                          char decimalSeparator, std::string* reason);

}  // namespace settings
