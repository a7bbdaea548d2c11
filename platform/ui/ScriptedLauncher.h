#pragma once

#include <QString>
#include <vector>

#include "platform/ui/Launcher.h"

namespace ui {

// A launcher for tests: opens nothing and records every topic asked for, in order.
class ScriptedLauncher : public Launcher {
 public:
  void ShowHelp(const QString& topic) override { helpTopics_.push_back(topic); }

  const std::vector<QString>& HelpTopics() const { return helpTopics_; }

 private:
  std::vector<QString> helpTopics_;
};

}  // namespace ui
