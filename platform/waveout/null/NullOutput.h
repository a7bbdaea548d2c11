#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/waveout/PlayQueue.h"
#include "platform/waveout/WaveOut.h"

namespace waveout {

// The output that plays into nothing, as a sound card would in time: while started, its thread
// takes the frames that the steady clock says a card would have played by now, and hands each
// buffer back once it has been taken whole. It is the device box's "None": the generator and
// the response measurement run on it as on a card, with nothing to hear. Notifications come
// from its thread.
class NullOutputDevice : public WaveOutDevice {
 public:
  NullOutputDevice(const PlayFormat& format, BufferDoneNotify notify);
  // Stops the thread; a notification already being made is finished first.
  ~NullOutputDevice() override;
  NullOutputDevice(const NullOutputDevice&) = delete;
  NullOutputDevice& operator=(const NullOutputDevice&) = delete;

  WaveOutResult Write(PlayBuffer& buffer) override;
  // Pacing starts from now: the time spent stopped is not made up with a burst.
  WaveOutResult Start() override;
  WaveOutResult Stop() override;
  WaveOutResult Reset() override;
  std::optional<std::string> Failure() const override { return std::nullopt; }
  uint64_t UnderrunFrames() const override;

 private:
  void Run();
  // Takes the frames due by now; the caller holds mutex_. Returns the buffers handed back.
  std::size_t Play(std::chrono::steady_clock::time_point now);

  const PlayFormat format_;
  const BufferDoneNotify notify_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  PlayQueue queue_;
  std::vector<int16_t> scratch_;
  bool started_ = false;
  bool closing_ = false;
  std::chrono::steady_clock::time_point startTime_;
  uint64_t playedSinceStart_ = 0;
  std::size_t pendingNotifications_ = 0;
  std::thread thread_;  // last: it starts once everything above exists
};

// One device, "None".
class NullOutputBackend : public WaveOutBackend {
 public:
  static constexpr const char* Name = "None";
  unsigned DeviceCount() override { return 1; }
  std::optional<std::string> DeviceName(unsigned index) override;
  WaveOutResult Open(unsigned index, const PlayFormat& format, BufferDoneNotify notify,
                     std::unique_ptr<WaveOutDevice>& device) override;
};

}  // namespace waveout
