#include "app/Platform.h"

#include <QApplication>
#include <QLocale>
#include <utility>

#include "app/TAboutForm.h"
#include "platform/mixer/LineJournal.h"
#include "platform/mixer/MixerList.h"
#include "platform/mixer/alsa/AlsaMixer.h"
#include "platform/mixer/generator/GeneratorMixer.h"
#include "platform/mixer/pulse/PulseMixer.h"
#include "platform/ui/DesktopLauncher.h"
#include "platform/ui/QtPrompts.h"
#include "platform/wavein/DeviceList.h"
#include "platform/wavein/alsa/AlsaBackend.h"
#include "platform/wavein/alsa/AlsaMessages.h"
#include "platform/wavein/generator/GeneratorBackend.h"
#include "platform/wavein/pulse/PulseBackend.h"

// The boxes have no parent: the first of them may come before the main window is shown.
RealPlatform::RealPlatform(std::string settingsPath)
    : prompts_(std::make_unique<ui::QtPrompts>(nullptr)),
      launcher_(std::make_unique<ui::DesktopLauncher>(
          FindHelpPage(QApplication::applicationDirPath()))),
      journal_(std::make_unique<mixer::LineJournal>(mixer::LineJournal::DefaultFolder())),
      settingsPath_(std::move(settingsPath)) {
  // Quiet from the first ALSA call on: what ALSA says goes to the debug log.
  wavein::RouteAlsaMessages();
}

RealPlatform::~RealPlatform() = default;

SoundMeterPlatform RealPlatform::ForMainWindow() {
  SoundMeterPlatform platform;
  platform.MakeDevices = [](const Settings& settings) {
    auto devices = std::make_unique<wavein::DeviceList>();
    // Where a sound server runs, its sources are what a desktop user knows by name.
    devices->Add(std::make_unique<wavein::PulseBackend>());
    devices->Add(std::make_unique<wavein::AlsaBackend>());
    devices->Add(std::make_unique<wavein::GeneratorBackend>(settings.Generator));
    return std::unique_ptr<wavein::WaveInBackend>(std::move(devices));
  };
  platform.MakeMixers = [journal = journal_.get()] {
    auto mixers = std::make_unique<mixer::MixerList>();
    mixers->Add(std::make_unique<mixer::PulseMixer>(journal));
    mixers->Add(std::make_unique<mixer::AlsaMixer>(journal));
    mixers->Add(std::make_unique<mixer::GeneratorMixer>());
    return std::unique_ptr<mixer::MixerBackend>(std::move(mixers));
  };
  platform.Prompts = prompts_.get();
  platform.Launcher = launcher_.get();
  platform.SettingsPath = settingsPath_;
  // The user's locale decides how numbers are read and shown; taken once, here.
  const QString point = QLocale::system().decimalPoint();
  platform.DecimalSeparator = point.isEmpty() ? '.' : char(point.at(0).toLatin1());
  platform.SetDeviceMessageSink = [](wavein::AlsaMessageSink sink) {
    wavein::SetAlsaMessageSink(std::move(sink));
  };
  platform.Quit = [](int status) { QApplication::exit(status); };
  return platform;
}
