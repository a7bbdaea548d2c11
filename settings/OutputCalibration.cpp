/*
 * Reads the output's full-scale voltage with a range check and stores it through
 * UpdateSettingsFile.
 */
#include "settings/OutputCalibration.h"

#include "settings/SectionUpdate.h"

namespace settings {

std::optional<double> ReadOutputCalibration(const profile::ProfileFile& file,
                                            char decimalSeparator) {
  const double volts = file.ReadFloat(OutputSection, "VoltsAtFullScale", 0.0, decimalSeparator);
  // Written as a negated test so that NaN, which fails the comparisons, is refused too; a missing
  // key reads as 0.0 and also gives nullopt.
  if (!(volts > 0.0 && volts <= MaxVoltsAtFullScale)) return std::nullopt;
  return volts;
}

bool SaveOutputCalibration(const std::string& path, double voltsAtFullScale,
                           char decimalSeparator, std::string* reason) {
  return UpdateSettingsFile(
      path,
      [&](profile::ProfileFile& file) {
        file.WriteFloat(OutputSection, "VoltsAtFullScale", voltsAtFullScale, decimalSeparator);
      },
      reason);
}

}  // namespace settings
