// kalvinta-measure: the instrument's readouts of a WAV file, without a sound card and without
// waiting for the signal in real time.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QLocale>

#include "settings/SettingsLocation.h"
#include "tools/MeasureOptions.h"
#include "tools/MeasureRun.h"

namespace {

// The user's locale decides how numbers are read and shown, as in the program.
char DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  return point.isEmpty() ? '.' : char(point.at(0).toLatin1());
}

// Qt's notes about the desktop session (no runtime folder, no display) mean nothing to a
// command-line tool; only its real failures reach the user.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::cerr << "kalvinta-measure: " << message.toStdString() << '\n';
  }
}

// Without --ini the tool reads what the program would: the settings file beside this tool, else
// the per-user one. The tool only reads, so it never makes that file; without one, the defaults.
std::string ProgramSettingsFile() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string found =
      FindSettingsFile(error ? std::string() : self.parent_path().string(),
                       UserSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  return !found.empty() && std::filesystem::exists(found, error) ? found : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  ParsedOptions parsed = ParseMeasureOptions(arguments);
  if (parsed.Options.Help) {
    std::cout << MeasureHelp();
    return std::cout.flush() ? Measured : Failed;
  }
  if (parsed.Options.Version) {
    std::cout << "kalvinta-measure " KALVINTA_VERSION "\n";
    return std::cout.flush() ? Measured : Failed;
  }
  if (!parsed.Error.empty()) {
    std::cerr << "kalvinta-measure: " << parsed.Error
              << "\nTry 'kalvinta-measure --help' for the options.\n";
    return BadCommandLine;
  }
  // The legend's text needs a font database, which comes with a GUI application; the tool shows
  // no window, so it never needs a display.
  if (parsed.Options.IniPath.empty()) parsed.Options.IniPath = ProgramSettingsFile();
  std::unique_ptr<QGuiApplication> application;
  if (parsed.Options.PictureBuffer) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QtMessage);
    application = std::make_unique<QGuiApplication>(argc, argv);
  }
  return RunMeasure(parsed.Options, DecimalSeparator(), std::cout, std::cerr,
                    ::isatty(STDERR_FILENO) == 1);
}
