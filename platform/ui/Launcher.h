#pragma once

#include <QString>

namespace ui {

class Prompts;

enum class HelpOutcome {
  Shown,       // a viewer was started for the page
  PageMissing, // no page file where the program looks for it
  NoViewer,    // the desktop could start nothing to show it
};

// The help page is the one thing the program opens outside itself. It goes through this seam so
// that tests see what would be shown without a browser ever starting.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Shows the help page at a topic, the id of one of its elements; an empty topic shows the
  // page from its top.
  virtual HelpOutcome ShowHelp(const QString& topic) = 0;
  // The page's file as an absolute path, for telling the user where it is.
  virtual QString HelpPage() const = 0;
};

// Shows the help page at a topic; when it cannot be shown, a box through prompts says why and
// where the page is, so that the user can open it by hand.
void OpenHelp(Launcher& launcher, Prompts& prompts, const QString& topic);

}  // namespace ui
