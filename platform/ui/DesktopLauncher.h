#pragma once

#include <QString>
#include <QUrl>
#include <utility>

#include "platform/ui/Launcher.h"

namespace ui {

// The address of a topic of a help page file: a file URL whose fragment is the topic.
QUrl HelpTopicUrl(const QString& helpPage, const QString& topic);

// Hands the help page to the desktop, which opens it in the user's browser. Qt starts the
// desktop's opener with the address as one argument: no shell, and no command line is ever
// built from text.
class DesktopLauncher : public Launcher {
 public:
  // helpPage: the page's file; a relative path counts from the current folder.
  explicit DesktopLauncher(QString helpPage) : helpPage_(std::move(helpPage)) {}

  // Nothing is started for a page that is not there: the browser would show its own error page
  // at best.
  HelpOutcome ShowHelp(const QString& topic) override;
  QString HelpPage() const override;

 private:
  QString helpPage_;
};

}  // namespace ui
