#pragma once

#include <QString>
#include <vector>

#include "platform/ui/Launcher.h"

namespace ui {

// A launcher for tests: opens nothing, records every topic asked for, in order, and answers
// with the outcome the test set (shown unless told otherwise).
class ScriptedLauncher : public Launcher {
 public:
  static constexpr const char* Page = "/usr/share/doc/kalvinta/Kalvinta.html";

  HelpOutcome ShowHelp(const QString& topic) override {
    helpTopics_.push_back(topic);
    return outcome_;
  }
  QString HelpPage() const override { return Page; }

  void AnswerWith(HelpOutcome outcome) { outcome_ = outcome; }
  const std::vector<QString>& HelpTopics() const { return helpTopics_; }

 private:
  HelpOutcome outcome_ = HelpOutcome::Shown;
  std::vector<QString> helpTopics_;
};

}  // namespace ui
