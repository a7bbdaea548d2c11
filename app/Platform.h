#pragma once

#include <memory>

#include "app/TSoundMeter.h"

namespace ui {
class DesktopLauncher;
class QtPrompts;
}

// The real world of the program: the sound devices of this machine with the signal generator
// last, Qt's dialogs, the settings file beside the program and the user's decimal separator.
class RealPlatform {
 public:
  RealPlatform();
  ~RealPlatform();
  SoundMeterPlatform ForMainWindow();

 private:
  std::unique_ptr<ui::QtPrompts> prompts_;
  std::unique_ptr<ui::DesktopLauncher> launcher_;
};
