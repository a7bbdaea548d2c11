// Kalvinta & Devidozava: a two-channel oscilloscope and multimeter on the sound card's input.
#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/RealPlatform.h"
#include "app/SignalWatcher.h"
#include "app/TSoundMeter.h"
#include "platform/ui/QtPrompts.h"
#include "platform/waylandstart/ClientBuffers.h"
#include "settings/SettingsLocation.h"

int main(int argc, char** argv) {
  // Answered before the application object exists, which would need a display.
  const app::CommandLine line =
      app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.What) {
    case app::CommandLine::Action::Help:
      std::cout << app::CommandLineHelp();
      return std::cout.flush() ? 0 : 1;
    case app::CommandLine::Action::Version:
      std::cout << "Kalvinta " KALVINTA_VERSION "\n";
      return std::cout.flush() ? 0 : 1;
    case app::CommandLine::Action::Refuse:
      std::cerr << "Kalvinta: " << line.Error << "\nTry 'Kalvinta --help' for the options.\n";
      return 2;
    case app::CommandLine::Action::Run:
      break;
  }
  // A file size limit (ulimit -f) would kill the program in the middle of a write; ignored, it
  // arrives as a failed write, and a recording ends as on a full disk, with all it had.
  std::signal(SIGXFSZ, SIG_IGN);
  waylandstart::GpuBuffersLeftOut gpuBuffers;
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalvinta and Devidozava");
  // The desktop entry's name: on Wayland it is how the window finds its launcher and icon.
  QGuiApplication::setDesktopFileName("org.kalvinta.kalvinta");

  const settings::SettingsFileInUse settings = settings::UseSettingsFile(
      QApplication::applicationDirPath().toStdString(),
      settings::UserSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  if (!settings.Error.empty()) {
    ui::QtPrompts(nullptr).Error(QString("Unable to create %1: %2")
                                     .arg(QString::fromStdString(settings.Path),
                                          QString::fromStdString(settings.Error)));
    return 1;
  }

  app::RealPlatform real(settings.Path);
  app::TSoundMeter soundMeter(real.ForMainWindow());
  if (!soundMeter.FormCreate()) return soundMeter.ExitStatus();
  soundMeter.CreateDialogs();
  // Ended from outside (a logout, a closed terminal, kill, Ctrl+C), the program ends as by its
  // Close button.
  app::SignalWatcher terminations({SIGTERM, SIGINT, SIGHUP});
  QObject::connect(&terminations, &app::SignalWatcher::Received, &soundMeter,
                   &app::TSoundMeter::CloseClick);

  soundMeter.move(soundMeter.screen()->availableGeometry().center() - soundMeter.rect().center());
  soundMeter.show();
  gpuBuffers.Release();  // Qt chose for its first window, and keeps to that
  const int status = application.exec();
  return status != 0 ? status : soundMeter.ExitStatus();
}
