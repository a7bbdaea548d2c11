/*
 * Applies a caller's changes to the settings file in one read, change and save.
 */
#include "settings/SectionUpdate.h"

#include <optional>

namespace settings {

bool UpdateSettingsFile(const std::string& path,
                        const std::function<void(profile::ProfileFile&)>& write,
                        std::string* reason) {
  bool missing = false;
  std::optional<profile::ProfileFile> file = profile::ProfileFile::Read(path, reason, &missing);
  if (!file && !missing) return false;
  // Starts from an empty file, so the first save creates it.
  if (!file) file.emplace();
  write(*file);
  return file->Save(path, reason);
}

}  // namespace settings
