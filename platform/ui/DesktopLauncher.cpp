#include "platform/ui/DesktopLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace ui {

QUrl HelpTopicUrl(const QString& helpPage, const QString& topic) {
  QUrl url = QUrl::fromLocalFile(QFileInfo(helpPage).absoluteFilePath());
  if (!topic.isEmpty()) url.setFragment(topic);
  return url;
}

void DesktopLauncher::ShowHelp(const QString& topic) {
  QDesktopServices::openUrl(HelpTopicUrl(helpPage_, topic));
}

}  // namespace ui
