#pragma once

#include <string>

#include "settings/SettingsPath.h"

namespace settings {

struct SettingsFileInUse {
  std::string Path;
  bool Created = false;  // written from the default settings just now
  std::string Error;     // why the per-user file could not be written; empty when it could
};

// The program's settings file: the one FindSettingsFile gives, made from the default settings
// with its folders on the first start. A file that is there is never written.
SettingsFileInUse UseSettingsFile(const std::string& programFolder, const std::string& userPath);

}  // namespace settings
