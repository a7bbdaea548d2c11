#pragma once

#include <memory>
#include <string>

#include "app/TSoundMeter.h"

namespace ui {
class DesktopLauncher;
class QtPrompts;
}

// The real world of the program: the sound devices of this machine that the build holds, with
// the signal generator last, Qt's dialogs, the settings file that start-up found and the user's decimal separator.
class RealPlatform {
 public:
  explicit RealPlatform(std::string settingsPath);
  ~RealPlatform();
  SoundMeterPlatform ForMainWindow();

 private:
  std::unique_ptr<ui::QtPrompts> prompts_;
  std::unique_ptr<ui::DesktopLauncher> launcher_;
  std::string settingsPath_;
};
