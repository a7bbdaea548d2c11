#pragma once

#include <optional>
#include <string>

namespace app {

// A device last chosen in a box, kept apart from the settings in the user's state folder
// ($XDG_STATE_HOME/kalvinta/NAME, else ~/.local/state/kalvinta/NAME): the input of the device
// box ("last-input"), which a start on settings that name the built-in generator goes back to,
// and the generator's output ("last-output"). The settings file, which the user edits, is never
// written for them.
class LastChoice {
 public:
  static constexpr const char* Input = "last-input";
  static constexpr const char* Output = "last-output";

  // The file of that name, from the environment's values (null when unset); empty when neither
  // names an absolute folder.
  static std::string PathFrom(const char* xdgStateHome, const char* home, const char* name);

  explicit LastChoice(std::string path) : path_(std::move(path)) {}

  // The name kept, or nothing when there is no file or it cannot be read.
  std::optional<std::string> Read() const;
  // Keeps the name; false, with the reason, when it cannot.
  bool Write(const std::string& name, std::string* reason) const;

 private:
  std::string path_;
};

}  // namespace app
