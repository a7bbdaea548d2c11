// Kalvinta & Devidozava: a two-channel oscilloscope and multimeter on the sound card's input.
#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <csignal>

#include "app/Platform.h"
#include "app/SignalWatcher.h"
#include "app/TSoundMeter.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalvinta and Devidozava");

  RealPlatform real;
  TSoundMeter soundMeter(real.ForMainWindow());
  if (!soundMeter.FormCreate()) return soundMeter.ExitStatus();
  soundMeter.CreateDialogs();
  // Ended from outside (a logout, kill, Ctrl+C), the program ends as by its Close button.
  SignalWatcher terminations({SIGTERM, SIGINT});
  QObject::connect(&terminations, &SignalWatcher::Received, &soundMeter,
                   &TSoundMeter::CloseClick);

  soundMeter.move(soundMeter.screen()->availableGeometry().center() - soundMeter.rect().center());
  soundMeter.show();
  const int status = application.exec();
  return status != 0 ? status : soundMeter.ExitStatus();
}
