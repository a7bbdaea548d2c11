#include "app/RealPlatform.h"

#include <cstdlib>

#include "app/LastChoice.h"

#include <QApplication>
#include <QLocale>
#include <utility>

#include "app/CompiledBackends.h"
#include "app/TAboutForm.h"
#include "platform/mixer/LineJournal.h"
#include "platform/ui/DesktopLauncher.h"
#include "platform/ui/QtPrompts.h"

namespace app {

// The boxes have no parent: the first of them may come before the main window is shown.
RealPlatform::RealPlatform(std::string settingsPath)
    : prompts_(std::make_unique<ui::QtPrompts>(nullptr)),
      launcher_(std::make_unique<ui::DesktopLauncher>(
          FindHelpPage(QApplication::applicationDirPath()))),
      journal_(std::make_unique<mixer::LineJournal>(mixer::LineJournal::DefaultFolder())),
      settingsPath_(std::move(settingsPath)) {
  // Quiet from the first call of a sound library on: what it says goes to the debug log.
  RouteBackendMessages();
}

RealPlatform::~RealPlatform() = default;

SoundMeterPlatform RealPlatform::ForMainWindow() {
  SoundMeterPlatform platform;
  platform.MakeDevices = CompiledDevices;
  platform.MakeMixers = [journal = journal_.get()] { return CompiledMixers(journal); };
  platform.MakeOutputs = [] { return CompiledOutputs(); };
  platform.Prompts = prompts_.get();
  platform.Launcher = launcher_.get();
  platform.SettingsPath = settingsPath_;
  platform.LastInputPath = LastChoice::PathFrom(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"),
                                                LastChoice::Input);
  platform.LastOutputPath = LastChoice::PathFrom(std::getenv("XDG_STATE_HOME"),
                                                 std::getenv("HOME"), LastChoice::Output);
  // The user's locale decides how numbers are read and shown; taken once, here.
  const QString point = QLocale::system().decimalPoint();
  platform.DecimalSeparator = point.isEmpty() ? '.' : char(point.at(0).toLatin1());
  platform.SetDeviceMessageSink = SetBackendMessageSink;
  platform.Quit = [](int status) { QApplication::exit(status); };
  return platform;
}

}  // namespace app
