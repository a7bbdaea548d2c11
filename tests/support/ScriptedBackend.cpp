/*
 * Plays a capture backend from a list of names. Opened devices share one state with it, through
 * which planned failures reach their calls and their counts come back.
 */
#include "tests/support/ScriptedBackend.h"

#include <utility>

ScriptedBackend::ScriptedBackend(std::vector<std::optional<std::string>> deviceNames)
    : deviceNames_(std::move(deviceNames)) {}

unsigned ScriptedBackend::DeviceCount() { return static_cast<unsigned>(deviceNames_.size()); }

std::optional<std::string> ScriptedBackend::DeviceName(unsigned index) {
  if (index >= deviceNames_.size()) return std::nullopt;
  return deviceNames_[index];
}

wavein::WaveInResult ScriptedBackend::Open(unsigned index, const wavein::WaveFormat& format,
                                           wavein::BufferDoneNotify notify,
                                           std::unique_ptr<wavein::WaveInDevice>& device) {
  if (const auto failure = state_->TakeFailure(ScriptedCall::Open)) return *failure;
  if (index >= deviceNames_.size()) return wavein::WaveInResult::BadDevice;
  if (!wavein::IsInterleavedPcm16(format)) return wavein::WaveInResult::BadFormat;
  // The device holds the state by shared pointer, so it may outlive the backend. The earlier
  // returns leave the caller's pointer untouched.
  device = std::make_unique<ScriptedDevice>(state_, index, format, std::move(notify));
  return wavein::WaveInResult::Ok;
}

void ScriptedBackend::Refresh() {
  ++refreshCount_;
  // The exchange empties the plan, so a later Refresh without a new one keeps these names.
  if (plannedNames_) deviceNames_ = *std::exchange(plannedNames_, std::nullopt);
}

std::vector<wavein::ListingJob> ScriptedBackend::ListingJobs() {
  // The job waits on its own copy of the future; only the function it returns uses the backend,
  // which must still exist then.
  return {[this, answer = answer_] {
    if (answer.valid()) answer.wait();
    return std::function<void()>([this] { Refresh(); });
  }};
}

void ScriptedBackend::FailCall(ScriptedCall call, unsigned nth, wavein::WaveInResult result) {
  state_->FailCall(call, nth, result);
}

void ScriptedBackend::FailEveryCall(ScriptedCall call, wavein::WaveInResult result) {
  state_->FailEveryCall(call, result);
}
