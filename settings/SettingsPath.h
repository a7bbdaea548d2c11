#pragma once

#include <string>

namespace settings {

// The settings file's name, wherever it lives.
inline constexpr const char* SettingsFileName = "Kalvinta.ini";

// The per-user settings file by the XDG rules: $XDG_CONFIG_HOME/kalvinta/Kalvinta.ini, or
// $HOME/.config/kalvinta/Kalvinta.ini when that variable is unset, empty or not an absolute path
// (the rules say to ignore a relative one). Either argument may be null, as getenv gives it;
// empty when neither names a folder.
std::string UserSettingsPath(const char* configHome, const char* home);

// The settings file of a program in programFolder: Kalvinta.ini beside the program file when
// there is one, which makes a portable copy; else userPath, which may not exist yet.
std::string FindSettingsFile(const std::string& programFolder, const std::string& userPath);

}  // namespace settings
