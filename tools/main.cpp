// kalvinta-measure: the instrument's readouts of a WAV file, without a sound card and without
// waiting for the signal in real time.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QLocale>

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

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ParsedOptions parsed = ParseMeasureOptions(arguments);
  if (parsed.Options.Help) {
    std::cout << MeasureHelp();
    return std::cout.flush() ? Measured : Failed;
  }
  if (!parsed.Error.empty()) {
    std::cerr << "kalvinta-measure: " << parsed.Error
              << "\nTry 'kalvinta-measure --help' for the options.\n";
    return BadCommandLine;
  }
  // The legend's text needs a font database, which comes with a GUI application; the tool shows
  // no window, so it never needs a display.
  std::unique_ptr<QGuiApplication> application;
  if (parsed.Options.PictureBuffer) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QtMessage);
    application = std::make_unique<QGuiApplication>(argc, argv);
  }
  return RunMeasure(parsed.Options, DecimalSeparator(), std::cout, std::cerr,
                    ::isatty(STDERR_FILENO) == 1);
}
