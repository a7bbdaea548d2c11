/*
 * Keeps one line of text between runs in a small file under the user's state directory. An empty
 * path, which PathFrom gives when neither directory is absolute, turns this off: Read finds
 * nothing and Write reports success.
 */
#include "app/LastChoice.h"

#include <filesystem>
#include <fstream>

#include "platform/files/FileReplacement.h"

namespace app {

namespace {

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string LastChoice::PathFrom(const char* xdgStateHome, const char* home,
                                 const char* name) {
  if (Absolute(xdgStateHome)) return std::string(xdgStateHome) + "/kalvinta/" + name;
  if (Absolute(home)) return std::string(home) + "/.local/state/kalvinta/" + name;
  return {};
}

std::optional<std::string> LastChoice::Read() const {
  if (path_.empty()) return std::nullopt;
  std::ifstream file(path_, std::ios::binary);
  std::string name;
  if (!file || !std::getline(file, name) || name.empty()) return std::nullopt;
  return name;
}

bool LastChoice::Write(const std::string& name, std::string* reason) const {
  if (path_.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
  if (error) {
    if (reason) *reason = error.message();
    return false;
  }
  // The newline ends the line that getline takes in Read, so a name must not hold one itself.
  return files::ReplaceFile(path_, name + "\n", reason);
}

}  // namespace app
