#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/waveout/PlayQueue.h"
#include "platform/waveout/WaveOut.h"

namespace waveout {

// A playback device for tests: it plays (takes from its queue) only when the test says how
// much, hands back and notifies as a device does, and fails when told to. Single-threaded: its
// notifications come from the test's own calls.
class ScriptedOutputDevice : public WaveOutDevice {
 public:
  // slot is where the backend keeps the device it opened last: cleared when this one closes.
  ScriptedOutputDevice(BufferDoneNotify notify, ScriptedOutputDevice** slot)
      : notify_(std::move(notify)), slot_(slot) {}
  ~ScriptedOutputDevice() override;
  WaveOutResult Write(PlayBuffer& buffer) override;
  WaveOutResult Start() override;
  WaveOutResult Stop() override;
  WaveOutResult Reset() override;
  std::optional<std::string> Failure() const override { return failure_; }
  uint64_t UnderrunFrames() const override { return queue_.UnderrunFrames(); }

  // Plays frames: what is queued, then silence while started. Returns them.
  std::vector<int16_t> Play(std::size_t frames);
  // The device stops working with this reason, as a sink that goes away does.
  void Fail(std::string reason);
  bool Started() const { return started_; }

 private:
  BufferDoneNotify notify_;
  ScriptedOutputDevice** slot_;
  PlayQueue queue_{2};
  bool started_ = false;
  std::optional<std::string> failure_;
};

// One device, "Scripted output"; the device opened last stays reachable until it is closed.
class ScriptedOutputBackend : public WaveOutBackend {
 public:
  unsigned DeviceCount() override { return 1; }
  std::optional<std::string> DeviceName(unsigned index) override;
  WaveOutResult Open(unsigned index, const PlayFormat& format, BufferDoneNotify notify,
                     std::unique_ptr<WaveOutDevice>& device) override;
  // The device opened last while it is open; nothing once it has been closed.
  ScriptedOutputDevice* Opened() const { return opened_; }

 private:
  ScriptedOutputDevice* opened_ = nullptr;
};

}  // namespace waveout
