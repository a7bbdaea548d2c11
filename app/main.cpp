// Kalvinta & Devidozava: a two-channel oscilloscope and multimeter on the sound card's input.
#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <csignal>

#include "app/Platform.h"
#include "app/SignalWatcher.h"
#include "app/TSoundMeter.h"

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) would kill the program in the middle of a write; ignored, it
  // arrives as a failed write, and a recording ends as on a full disk, with all it had.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalvinta and Devidozava");

  RealPlatform real;
  TSoundMeter soundMeter(real.ForMainWindow());
  if (!soundMeter.FormCreate()) return soundMeter.ExitStatus();
  soundMeter.CreateDialogs();
  // Ended from outside (a logout, a closed terminal, kill, Ctrl+C), the program ends as by its
  // Close button.
  SignalWatcher terminations({SIGTERM, SIGINT, SIGHUP});
  QObject::connect(&terminations, &SignalWatcher::Received, &soundMeter,
                   &TSoundMeter::CloseClick);

  soundMeter.move(soundMeter.screen()->availableGeometry().center() - soundMeter.rect().center());
  soundMeter.show();
  const int status = application.exec();
  return status != 0 ? status : soundMeter.ExitStatus();
}
