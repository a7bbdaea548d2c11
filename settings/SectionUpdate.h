#pragma once

#include <functional>
#include <string>

#include "platform/profile/ProfileFile.h"

namespace settings {

// Writes a window's section into the settings file at path through write, keeping every other
// line of it; false and *reason when the file cannot be read or written. A file that is there
// but cannot be read is left alone: written from nothing, it would lose every other section.
bool UpdateSettingsFile(const std::string& path,
                        const std::function<void(profile::ProfileFile&)>& write,
                        std::string* reason);

}  // namespace settings
