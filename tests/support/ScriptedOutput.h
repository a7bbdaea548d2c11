#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/waveout/PlayQueue.h"
#include "platform/waveout/WaveOut.h"

// A playback device for tests: it plays (takes from its queue) only when the test says how
// much, hands back and notifies as a device does, and fails when told to. Single-threaded: its
// notifications come from the test's own calls.
class ScriptedOutputDevice : public waveout::WaveOutDevice {
 public:
  // slot is where the backend keeps the device it opened last: cleared when this one closes.
  ScriptedOutputDevice(waveout::BufferDoneNotify notify, ScriptedOutputDevice** slot)
      : notify_(std::move(notify)), slot_(slot) {}
  ~ScriptedOutputDevice() override;
  waveout::WaveOutResult Write(waveout::PlayBuffer& buffer) override;
  waveout::WaveOutResult Start() override;
  waveout::WaveOutResult Stop() override;
  waveout::WaveOutResult Reset() override;
  std::optional<std::string> Failure() const override { return failure_; }
  uint64_t UnderrunFrames() const override { return queue_.UnderrunFrames(); }

  // Plays frames: what is queued, then silence while started. Returns them.
  std::vector<int16_t> Play(std::size_t frames);
  // The device stops working with this reason, as a sink that goes away does.
  void Fail(std::string reason);
  bool Started() const { return started_; }

 private:
  waveout::BufferDoneNotify notify_;
  ScriptedOutputDevice** slot_;
  waveout::PlayQueue queue_{2};
  bool started_ = false;
  std::optional<std::string> failure_;
};

// One device, "Scripted output"; the device opened last stays reachable until it is closed.
class ScriptedOutputBackend : public waveout::WaveOutBackend {
 public:
  unsigned DeviceCount() override { return 1; }
  std::optional<std::string> DeviceName(unsigned index) override;
  waveout::WaveOutResult Open(unsigned index, const waveout::PlayFormat& format,
                              waveout::BufferDoneNotify notify,
                              std::unique_ptr<waveout::WaveOutDevice>& device) override;
  // The device opened last while it is open; nothing once it has been closed.
  ScriptedOutputDevice* Opened() const { return opened_; }

 private:
  ScriptedOutputDevice* opened_ = nullptr;
};
