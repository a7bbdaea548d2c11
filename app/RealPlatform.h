#pragma once

#include <memory>
#include <string>

#include "app/TSoundMeter.h"

namespace mixer {
class LineJournal;
}

namespace ui {
class DesktopLauncher;
class QtPrompts;
}

namespace app {

// The real world of the program: the sound devices of this machine that the build holds, with
// the signal generator last, the journal of the lines it changes, Qt's dialogs, the settings
// file that start-up found and the user's decimal separator.
class RealPlatform {
 public:
  explicit RealPlatform(std::string settingsPath);
  ~RealPlatform();
  SoundMeterPlatform ForMainWindow();

 private:
  std::unique_ptr<ui::QtPrompts> prompts_;
  std::unique_ptr<ui::DesktopLauncher> launcher_;
  // What this run changed of the user's lines, and what a killed run left; made before the
  // mixers, which give that back, and gone after them.
  std::unique_ptr<mixer::LineJournal> journal_;
  std::string settingsPath_;
};

}  // namespace app
