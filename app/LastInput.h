#pragma once

#include <optional>
#include <string>

// The input last chosen in the device box, kept apart from the settings in the user's state
// folder ($XDG_STATE_HOME/kalvinta/last-input, else ~/.local/state/kalvinta/last-input): a start
// on settings that name the built-in generator goes back to it, and the settings file, which the
// user edits, is never written for it.
class LastInput {
 public:
  // The file, from the environment's values (null when unset); empty when neither names an
  // absolute folder.
  static std::string PathFrom(const char* xdgStateHome, const char* home);

  explicit LastInput(std::string path) : path_(std::move(path)) {}

  // The name kept, or nothing when there is no file or it cannot be read.
  std::optional<std::string> Read() const;
  // Keeps the name; false, with the reason, when it cannot.
  bool Write(const std::string& name, std::string* reason) const;

 private:
  std::string path_;
};
