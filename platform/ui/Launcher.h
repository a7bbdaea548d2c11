#pragma once

#include <QString>

namespace ui {

// The help page is the one thing the program opens outside itself. It goes through this seam so
// that tests see what would be shown without a browser ever starting.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Shows the help page at a topic, the id of one of its elements; an empty topic shows the
  // page from its top. Whether a viewer could be started is not reported: a missing browser or
  // page is the desktop's to tell the user.
  virtual void ShowHelp(const QString& topic) = 0;
};

}  // namespace ui
