/*
 * Keeps one name as a line in a file under the user's state folder. PathFrom picks the path, Read
 * takes the file's first line, and Write makes the folder before it replaces the file.
 */
#include "app/LastInput.h"

#include <filesystem>
#include <fstream>

#include "platform/files/FileReplacement.h"

namespace {

constexpr const char* FileName = "kalvinta/last-input";

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string LastInput::PathFrom(const char* xdgStateHome, const char* home) {
  if (Absolute(xdgStateHome)) return std::string(xdgStateHome) + "/" + FileName;
  if (Absolute(home)) return std::string(home) + "/.local/state/" + FileName;
  return {};
}

std::optional<std::string> LastInput::Read() const {
  if (path_.empty()) return std::nullopt;
  std::ifstream file(path_, std::ios::binary);
  std::string name;
  // A file that is there but starts with an empty line counts as no choice.
  if (!file || !std::getline(file, name) || name.empty()) return std::nullopt;
  return name;
}

bool LastInput::Write(const std::string& name, std::string* reason) const {
  // Without a path there is nowhere to keep the name; that counts as success and gives no reason.
  if (path_.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
  if (error) {
    if (reason) *reason = error.message();
    return false;
  }
  return files::ReplaceFile(path_, name + "\n", reason);
}
