/*
 * Resolves the stored page path and asks Qt's desktop services to open it as a file URL, after
 * checking that it names an existing file, so that a missing page and a desktop without a viewer
 * give different outcomes.
 */
#include "platform/ui/DesktopLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace ui {

QUrl HelpTopicUrl(const QString& helpPage, const QString& topic) {
  // The path is made absolute because a relative one would give a URL with no folder to start
  // from.
  QUrl url = QUrl::fromLocalFile(QFileInfo(helpPage).absoluteFilePath());
  if (!topic.isEmpty()) url.setFragment(topic);
  return url;
}

HelpOutcome DesktopLauncher::ShowHelp(const QString& topic) {
  if (!QFileInfo(helpPage_).isFile()) return HelpOutcome::PageMissing;
  return QDesktopServices::openUrl(HelpTopicUrl(helpPage_, topic)) ? HelpOutcome::Shown
                                                                    : HelpOutcome::NoViewer;
}

QString DesktopLauncher::HelpPage() const { return QFileInfo(helpPage_).absoluteFilePath(); }

}  // namespace ui
