/*
 * Works out where the settings file lives from the strings it is given. It creates nothing, and
 * asks the disk only whether the portable file exists.
 */
#include "settings/SettingsPath.h"

#include <filesystem>

namespace settings {

namespace {

bool Given(const char* value) { return value != nullptr && *value != '\0'; }

bool Exists(const std::string& path) {
  // With an error code the check does not throw: a path that cannot be examined counts as absent,
  // so FindSettingsFile falls back to userPath.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

std::string UserSettingsPath(const char* configHome, const char* home) {
  std::filesystem::path folder;
  if (Given(configHome) && std::filesystem::path(configHome).is_absolute()) {
    folder = configHome;
  } else if (Given(home)) {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return (folder / "kalvinta" / SettingsFileName).string();
}

std::string FindSettingsFile(const std::string& programFolder, const std::string& userPath) {
  const std::string portable = (std::filesystem::path(programFolder) / SettingsFileName).string();
  return Exists(portable) ? portable : userPath;
}

}  // namespace settings
