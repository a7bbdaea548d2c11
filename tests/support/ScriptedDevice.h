#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/wavein/BufferQueue.h"
#include "platform/wavein/WaveIn.h"
#include "tests/support/ScriptedState.h"

// A device of the scripted backend. It records what it is asked and fills buffers only when the
// test says so; every notification is made at once on the calling thread. Single-threaded.
class ScriptedDevice : public wavein::WaveInDevice {
 public:
  ScriptedDevice(std::shared_ptr<ScriptedState> state, unsigned index,
                 const wavein::WaveFormat& format, wavein::BufferDoneNotify notify);
  ~ScriptedDevice() override;
  ScriptedDevice(const ScriptedDevice&) = delete;
  ScriptedDevice& operator=(const ScriptedDevice&) = delete;

  wavein::WaveInResult Prepare(wavein::CaptureBuffer& header) override;
  wavein::WaveInResult AddBuffer(wavein::CaptureBuffer& header) override;
  wavein::WaveInResult Start() override;
  wavein::WaveInResult Stop() override;
  wavein::WaveInResult Reset() override;
  wavein::WaveInResult Unprepare(wavein::CaptureBuffer& header) override;

  unsigned Index() const { return index_; }
  const wavein::WaveFormat& Format() const { return format_; }
  bool Started() const { return started_; }
  // The queued headers, front (the next to be handed back) first.
  const std::deque<wavein::CaptureBuffer*>& Queued() const { return queue_.Queued(); }

  // While started, writes frames into the front buffer after those written before, as many as
  // fit, without handing it back; returns how many were taken (0 when stopped or none queued).
  size_t PartialFill(const int16_t* frames, size_t frameCount);
  // While started, writes frames as PartialFill does, then hands the front buffer back with
  // bytesRecorded = all bytes written into it and notifies. False, with nothing done, when
  // stopped or when no buffer is queued: like a real device, it records only while started.
  bool Complete(const int16_t* frames, size_t frameCount);
  // Like a device unplugged: it records no more, says why, and notifies once more without
  // handing anything back. Stop and Reset still hand back what it holds; Start fails.
  void Fail(std::string reason);
  std::optional<std::string> Failure() const override { return failure_; }
  // The frames written by PartialFill and Complete.
  std::optional<uint64_t> FramesReceived() const override { return received_; }

 private:
  void Notify(size_t count);

  std::shared_ptr<ScriptedState> state_;
  unsigned index_;
  wavein::WaveFormat format_;
  wavein::BufferDoneNotify notify_;
  wavein::BufferQueue queue_;
  bool started_ = false;
  std::optional<std::string> failure_;
  uint64_t received_ = 0;
};
