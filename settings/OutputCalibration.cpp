#include "settings/OutputCalibration.h"

std::optional<double> ReadOutputCalibration(const profile::ProfileFile& file,
                                            char decimalSeparator) {
  const double volts = file.ReadFloat(OutputSection, "VoltsAtFullScale", 0.0, decimalSeparator);
  if (!(volts > 0.0 && volts <= MaxVoltsAtFullScale)) return std::nullopt;
  return volts;
}

bool SaveOutputCalibration(const std::string& path, double voltsAtFullScale,
                           char decimalSeparator, std::string* reason) {
  // A file that is there but cannot be read is left alone: written from nothing, it would lose
  // every other section.
  bool missing = false;
  std::optional<profile::ProfileFile> file = profile::ProfileFile::Read(path, reason, &missing);
  if (!file && !missing) return false;
  if (!file) file.emplace();
  file->WriteFloat(OutputSection, "VoltsAtFullScale", voltsAtFullScale, decimalSeparator);
  return file->Save(path, reason);
}
