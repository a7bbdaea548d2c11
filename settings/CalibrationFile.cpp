/*
 * Copies the differences between two calibrations into an existing settings file: reads it,
 * overwrites the keys that changed and saves it.
 */
#include "settings/CalibrationFile.h"

#include <optional>

#include "platform/profile/ProfileFile.h"

namespace settings {

bool SaveCalibration(const std::string& path, const measure::Calibration& before,
                     const measure::Calibration& after, char decimalSeparator,
                     std::string* reason) {
  // Unlike UpdateSettingsFile, this asks for no missing flag, so a file that is not there is a
  // failure and none is created.
  std::optional<profile::ProfileFile> file = profile::ProfileFile::Read(path, reason);
  if (!file) return false;
  if (after.ZeroLeft != before.ZeroLeft) {
    file->WriteInteger("Calibration", "Zero left", after.ZeroLeft);
  }
  if (after.ZeroRight != before.ZeroRight) {
    file->WriteInteger("Calibration", "Zero right", after.ZeroRight);
  }
  if (after.MaxLevel != before.MaxLevel) {
    file->WriteInteger("Calibration", "MaxLevel", after.MaxLevel);
  }
  if (after.MaxVoltage != before.MaxVoltage) {
    file->WriteFloat("Calibration", "MaxVoltage", after.MaxVoltage, decimalSeparator);
  }
  // RangeTable is indexed by the section's number, from 1 to 4. If just the left factor of range 2
  // changed, CalFactorL in Range2 is the one factor written.
  for (std::size_t range = 1; range <= 4; ++range) {
    const std::string section = "Range" + std::to_string(range);
    const measure::RangeFactors& was = before.RangeTable[range];
    const measure::RangeFactors& is = after.RangeTable[range];
    if (is.Left != was.Left) file->WriteFloat(section, "CalFactorL", is.Left, decimalSeparator);
    if (is.Right != was.Right) file->WriteFloat(section, "CalFactorR", is.Right, decimalSeparator);
  }
  return file->Save(path, reason);
}

}  // namespace settings
