/*
 * Stands in for a capture device whose sound comes from the test. Buffers pass through a queue:
 * prepared, added, filled by PartialFill or Complete, then handed back with a notification.
 * Construction and destruction are reported to the shared state.
 */
#include "tests/support/ScriptedDevice.h"

#include <utility>

ScriptedDevice::ScriptedDevice(std::shared_ptr<ScriptedState> state, unsigned index,
                               const wavein::WaveFormat& format, wavein::BufferDoneNotify notify)
    : state_(std::move(state)),
      index_(index),
      format_(format),
      notify_(std::move(notify)),
      queue_(format.channels) {
  state_->DeviceOpened(this);
}

ScriptedDevice::~ScriptedDevice() { state_->DeviceDestroyed(this); }

// A planned failure returns before the queue is touched, here as in AddBuffer and Unprepare.
wavein::WaveInResult ScriptedDevice::Prepare(wavein::CaptureBuffer& header) {
  if (const auto failure = state_->TakeFailure(ScriptedCall::Prepare)) return *failure;
  return queue_.Prepare(header);
}

wavein::WaveInResult ScriptedDevice::AddBuffer(wavein::CaptureBuffer& header) {
  if (const auto failure = state_->TakeFailure(ScriptedCall::AddBuffer)) return *failure;
  return queue_.Add(header);
}

wavein::WaveInResult ScriptedDevice::Start() {
  if (failure_) return wavein::WaveInResult::Failed;
  started_ = true;
  return wavein::WaveInResult::Ok;
}

// Notifies without handing back a buffer; queued ones stay until Stop or Reset.
void ScriptedDevice::Fail(std::string reason) {
  failure_ = std::move(reason);
  Notify(1);
}

// Clearing the flag first means a second Stop, even from within the notification, hands back
// nothing more.
wavein::WaveInResult ScriptedDevice::Stop() {
  if (!started_) return wavein::WaveInResult::Ok;
  started_ = false;
  if (queue_.HandBackFront()) Notify(1);
  return wavein::WaveInResult::Ok;
}

// Unlike Stop, empties the queue even when the device was never started.
wavein::WaveInResult ScriptedDevice::Reset() {
  started_ = false;
  Notify(queue_.HandBackAll());
  return wavein::WaveInResult::Ok;
}

wavein::WaveInResult ScriptedDevice::Unprepare(wavein::CaptureBuffer& header) {
  if (const auto failure = state_->TakeFailure(ScriptedCall::Unprepare)) return *failure;
  return queue_.Unprepare(header);
}

size_t ScriptedDevice::PartialFill(const int16_t* frames, size_t frameCount) {
  if (!started_ || failure_) return 0;
  const size_t taken = queue_.Write(frames, frameCount);
  received_ += taken;
  return taken;
}

// Hands back the front buffer even if the frames do not fill it; only frames the queue took are
// counted.
bool ScriptedDevice::Complete(const int16_t* frames, size_t frameCount) {
  if (!started_ || failure_ || queue_.Empty()) return false;
  received_ += queue_.Write(frames, frameCount);
  queue_.HandBackFront();
  Notify(1);
  return true;
}

void ScriptedDevice::Notify(size_t count) {
  // Buffers are off the queue before the first call, so a notification that calls back into
  // the device finds it consistent.
  for (size_t i = 0; i < count; ++i) {
    // Counted even when no callback was given.
    state_->CountNotification();
    if (notify_) notify_();
  }
}
