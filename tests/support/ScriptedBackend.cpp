#include "tests/support/ScriptedBackend.h"

#include <utility>

namespace wavein {

ScriptedBackend::ScriptedBackend(std::vector<std::optional<std::string>> deviceNames)
    : deviceNames_(std::move(deviceNames)) {}

unsigned ScriptedBackend::DeviceCount() { return static_cast<unsigned>(deviceNames_.size()); }

std::optional<std::string> ScriptedBackend::DeviceName(unsigned index) {
  if (index >= deviceNames_.size()) return std::nullopt;
  return deviceNames_[index];
}

WaveInResult ScriptedBackend::Open(unsigned index, const WaveFormat& format,
                                   BufferDoneNotify notify, std::unique_ptr<WaveInDevice>& device) {
  if (const auto failure = state_->TakeFailure(ScriptedCall::Open)) return *failure;
  if (index >= deviceNames_.size()) return WaveInResult::BadDevice;
  if (!IsInterleavedPcm16(format)) return WaveInResult::BadFormat;
  device = std::make_unique<ScriptedDevice>(state_, index, format, std::move(notify));
  return WaveInResult::Ok;
}

void ScriptedBackend::Refresh() {
  ++refreshCount_;
  if (plannedNames_) deviceNames_ = *std::exchange(plannedNames_, std::nullopt);
}

std::vector<ListingJob> ScriptedBackend::ListingJobs() {
  return {[this, answer = answer_] {
    if (answer.valid()) answer.wait();
    return std::function<void()>([this] { Refresh(); });
  }};
}

void ScriptedBackend::FailCall(ScriptedCall call, unsigned nth, WaveInResult result) {
  state_->FailCall(call, nth, result);
}

void ScriptedBackend::FailEveryCall(ScriptedCall call, WaveInResult result) {
  state_->FailEveryCall(call, result);
}

}  // namespace wavein
