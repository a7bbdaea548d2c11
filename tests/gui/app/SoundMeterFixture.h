#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TSoundMeter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/ScriptedLauncher.h"
#include "tests/support/ScriptedMixer.h"
#include "tests/support/ScriptedPrompts.h"

// The real main window over scripted devices and prompts, with its settings file and log in a
// scratch folder of its own.
class SoundMeterFixture : public ::testing::Test {
 protected:
  static constexpr const char* Minimal =
      "[Devices]\nDevice Name=Signal generator\nLineIn Name=Line In\n";

  void WriteSettings(const std::string& text) const {
    WriteWholeFile((folder / "Kalvinta.ini").string(), text);
  }

  // Builds the window and runs its start-up; the result of FormCreate.
  bool Start(char decimalSeparator = '.') {
    app::SoundMeterPlatform platform;
    platform.MakeDevices = [this](const settings::Settings& settings) {
      if (realDevices) return realDevices(settings);
      auto devices = std::make_unique<ScriptedBackend>(
          std::vector<std::optional<std::string>>{"Card", "Signal generator"});
      backend = devices.get();
      if (planFailure) planFailure(*backend);
      return std::unique_ptr<wavein::WaveInBackend>(std::move(devices));
    };
    platform.MakeMixers = [this] {
      auto made = std::make_unique<ScriptedMixerBackend>();
      made->Add("Card", {{"Master"}, cardLines});
      made->Add("Signal generator", {{"Wave"}, {"Line In", "Microphone", "CD"}});
      mixers = made.get();
      return std::unique_ptr<mixer::MixerBackend>(std::move(made));
    };
    platform.Prompts = &prompts;
    platform.Launcher = &launcher;
    platform.SettingsPath = (folder / "Kalvinta.ini").string();
    platform.LogPath = logPath.empty() ? (folder / "log.txt").string() : logPath;
    platform.LastInputPath = lastInputPath;
    platform.DecimalSeparator = decimalSeparator;
    platform.Quit = [this](int status) { quitStatus = status; };
    platform.SetDeviceMessageSink = [this](std::function<void(const std::string&)> sink) {
      librarySink = std::move(sink);
    };
    platform.AfterPass = afterPass;
    window = std::make_unique<app::TSoundMeter>(std::move(platform));
    if (!window->FormCreate()) return false;
    window->CreateDialogs();
    return true;
  }

  std::string LogText() const { return ReadWholeFile((folder / "log.txt").string()); }

  // Lets the window handle the notifications posted to it.
  static void Pump() { QCoreApplication::processEvents(); }

  ScriptedDevice& Device() { return *backend->LastDevice(); }

  // Made first, so that it outlives the window, which writes its log there to the end.
  const ScratchFolder scratch;
  const std::filesystem::path folder = scratch.Path();
  std::string logPath;
  std::string lastInputPath;  // none unless a test sets it
  std::vector<std::string> cardLines{"Line In Jack", "Mic"};  // the recording lines of "Card"
  ScriptedPrompts prompts;
  ScriptedLauncher launcher;
  ScriptedBackend* backend = nullptr;
  ScriptedMixerBackend* mixers = nullptr;
  std::function<void(ScriptedBackend&)> planFailure;
  // Where the window takes the sound libraries' messages, once it has set that up.
  std::function<void(const std::string&)> librarySink;
  // Real devices instead of the scripted ones, and a hook after every pass.
  std::function<std::unique_ptr<wavein::WaveInBackend>(const settings::Settings&)> realDevices;
  std::function<void()> afterPass;
  std::optional<int> quitStatus;
  std::unique_ptr<app::TSoundMeter> window;
};

// The window started on the minimal settings, and one way to have the device fill a buffer.
class StartedSoundMeter : public SoundMeterFixture {
 protected:
  void SetUp() override {
    WriteSettings(Minimal);
    ASSERT_TRUE(Start());
  }
  // The device's front buffer filled with a constant and handed back (notified, not yet taken).
  void Complete() {
    const std::vector<int16_t> frames(2 * audio::FramesPerBuffer, 100);
    ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
  }
};
