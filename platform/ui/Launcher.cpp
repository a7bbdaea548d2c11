/*
 * Asks the launcher for the page and turns each failure into an error box naming the page's full
 * path; a new HelpOutcome needs its own case in the switch, or it would pass without a message.
 */
#include "platform/ui/Launcher.h"

#include <QDir>

#include "platform/ui/Prompts.h"

namespace ui {

void OpenHelp(Launcher& launcher, Prompts& prompts, const QString& topic) {
  const HelpOutcome outcome = launcher.ShowHelp(topic);
  const QString page = QDir::toNativeSeparators(launcher.HelpPage());
  switch (outcome) {
    case HelpOutcome::Shown:
      return;
    case HelpOutcome::PageMissing:
      prompts.Error(QString("The help page is missing: there is no file %1.").arg(page));
      return;
    case HelpOutcome::NoViewer:
      prompts.Error(
          QString("No browser could be started for the help page. Open %1 in a browser.")
              .arg(page));
      return;
  }
}

}  // namespace ui
