#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace {

// Built in from Kalvinta.default.ini by the build (settings/CMakeLists.txt).
constexpr const char* DefaultSettingsResource = ":/kalvinta/Kalvinta.default.ini";

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

QByteArray DefaultSettingsText() {
  QFile resource(DefaultSettingsResource);
  // The resource is linked into every program that links this file; its absence is a build
  // fault, which the tests catch.
  if (!resource.open(QIODevice::ReadOnly)) return {};
  return resource.readAll();
}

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
  const QByteArray text = DefaultSettingsText();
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
