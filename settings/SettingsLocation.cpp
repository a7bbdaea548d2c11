#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "settings/DefaultSettings.h"

namespace settings {

namespace {

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

SettingsFileInUse UseSettingsFile(const std::string& programFolder, const std::string& userPath) {
  SettingsFileInUse use;
  use.Path = FindSettingsFile(programFolder, userPath);
  if (use.Path.empty()) {
    use.Error = "neither XDG_CONFIG_HOME nor HOME names a folder for the settings file";
    return use;
  }
  if (Exists(use.Path)) return use;

  const QString path = QString::fromStdString(use.Path);
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    use.Error = "cannot create the folder " + folder.toStdString();
    return use;
  }
  // NewOnly: a second copy of the program starting at the same moment keeps the file the
  // first one wrote. A file left half written would lack the device names and stop every later
  // start, so a failed write takes it away again.
  QFile file(path);
  const std::string_view defaults = DefaultSettingsText();
  const QByteArray text(defaults.data(), qsizetype(defaults.size()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    if (file.exists()) return use;
    use.Error = file.errorString().toStdString();
    return use;
  }
  if (file.write(text) != text.size() || !file.flush()) {
    use.Error = file.errorString().toStdString();
    file.remove();
    return use;
  }
  file.close();
  use.Created = true;
  return use;
}

}  // namespace settings
