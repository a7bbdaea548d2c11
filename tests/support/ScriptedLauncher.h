#pragma once

#include <QString>
#include <vector>

#include "platform/ui/Launcher.h"

// A launcher for tests: opens nothing, records every topic asked for, in order, and answers
// with the outcome the test set (shown unless told otherwise).
class ScriptedLauncher : public ui::Launcher {
 public:
  static constexpr const char* Page = "/usr/share/doc/kalvinta/Kalvinta.html";

  ui::HelpOutcome ShowHelp(const QString& topic) override {
    helpTopics_.push_back(topic);
    return outcome_;
  }
  QString HelpPage() const override { return Page; }

  void AnswerWith(ui::HelpOutcome outcome) { outcome_ = outcome; }
  const std::vector<QString>& HelpTopics() const { return helpTopics_; }

 private:
  ui::HelpOutcome outcome_ = ui::HelpOutcome::Shown;
  std::vector<QString> helpTopics_;
};
