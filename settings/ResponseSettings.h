#pragma once

#include <cstdint>
#include <string>

#include "platform/profile/ProfileFile.h"

namespace settings {

// Section Response of the settings file: what was last chosen in the frequency-response window,
// so that the next sweep starts from it. A missing or unusable value gives the default, as
// everywhere in the file; levels above 0 dBFS or frequencies out of range are never read back.
struct ResponseSettings {
  bool LevelSweep = false;  // key Mode: Frequency or Level
  double F1 = 20.0;
  double F2 = 20000.0;
  int32_t PointsPerDecade = 10;
  double LevelDbfs = -30.0;  // the frequency sweep's
  bool AutoStep = true;
  double StepSeconds = 0.3;
  double FrequencyHz = 1000.0;  // the level sweep's
  double L1Dbfs = -40.0;
  double L2Dbfs = -30.0;
  double StepDb = 2.0;
  std::string Output;  // the output's name as listed; empty for the first one

  static constexpr double MaxFrequencyHz = 100000.0;
  static constexpr int32_t MaxPointsPerDecade = 100;
  static constexpr double LowestLevelDbfs = -120.0;
  static constexpr double MinStepSeconds = 0.05;
  static constexpr double MaxStepSeconds = 60.0;
};

inline constexpr const char* ResponseSection = "Response";

ResponseSettings ReadResponseSettings(const profile::ProfileFile& file, char decimalSeparator);
void WriteResponseSettings(profile::ProfileFile& file, const ResponseSettings& settings,
                           char decimalSeparator);
bool SaveResponseSettings(const std::string& path, const ResponseSettings& settings,
                          char decimalSeparator, std::string* reason);

}  // namespace settings
