#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/CaptureEngine.h"
#include "audio/DeviceBox.h"
#include "audio/DeviceSelection.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ScriptedMixer.h"

// The device box of the window as a plain list of (name, device) entries.
class FakeDeviceBox : public audio::DeviceBox {
 public:
  void Clear() override {
    entries.clear();
    selected.reset();
  }
  void Add(const std::string& name, unsigned device) override {
    entries.emplace_back(name, device);
  }
  void Select(unsigned device) override {
    selected.reset();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].second == device) selected = i;
    }
  }
  std::optional<unsigned> Selected() const override {
    if (!selected) return std::nullopt;
    return entries[*selected].second;
  }

  using Entry = std::pair<std::string, unsigned>;
  std::vector<Entry> entries;
  std::optional<size_t> selected;
};

// Marks in the transcript for what the window is asked besides log lines.
inline const std::string Flush = "<flush>";
inline const std::string Processed = "<process>";
inline std::string Shown(const std::string& text) { return "<message> " + text; }

// Scripted devices and mixers, an engine over them and the selection, with everything the
// selection asks of the window written to one transcript: log lines, a Flush after each flushed
// line, the messages shown and the processing of pending messages.
struct SelectionRig {
  explicit SelectionRig(std::vector<std::optional<std::string>> deviceNames)
      : devices(std::move(deviceNames)), engine(devices) {
    engine.SetWaveFormat();
  }

  audio::DeviceSelection::Window Window() {
    return {[this](const std::string& line, bool flush) {
              transcript.push_back(line);
              if (flush) transcript.push_back(Flush);
            },
            [this](const std::string& text) { transcript.push_back(Shown(text)); },
            [this] { transcript.push_back(Processed); },
            [this] { ++notifications; },
            [this] { ++listingsAnswered; }};
  }

  // What the window's start-up does: select, then open the device stopped.
  void StartUpAndOpen(const std::string& deviceName, const std::string& lineInName) {
    selection.StartUp(deviceName, lineInName);
    engine.OpenViaCallBack([this] { ++notifications; });
    transcript.clear();
  }

  // The user picks a device in the box.
  void Pick(unsigned device) {
    box.Select(device);
    selection.WaveInDevicesChange();
  }

  unsigned OpenDevice() const { return devices.LastDevice()->Index(); }

  // The device opened last captures into the engine's ring and tells the window: started, it
  // hands back one full buffer and the window is notified once.
  bool OpenDeviceNotifiesWindow() {
    const int before = notifications;
    engine.Start();
    const std::vector<int16_t> frames(2 * audio::FramesPerBuffer);
    const bool notified = devices.LastDevice()->Complete(frames.data(), audio::FramesPerBuffer) &&
                          notifications == before + 1;
    engine.Stop();
    return notified;
  }

  // The devices listed anew, as the window has it done, the listing's answer waited for.
  std::optional<std::string> ListAnew() { return selection.ListAnew(std::chrono::seconds(10)); }

  // Waits, 10 s at most, until a listing left on its way has told the window that it answered.
  bool AwaitListingAnswered() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (listingsAnswered == 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return listingsAnswered > 0;
  }

  ScriptedBackend devices;
  audio::CaptureEngine engine;
  ScriptedMixerBackend mixers;
  FakeDeviceBox box;
  std::vector<std::string> transcript;
  int notifications = 0;
  std::atomic<int> listingsAnswered{0};  // told from a listing's thread
  audio::DeviceSelection selection{engine, mixers, box, Window()};
};
