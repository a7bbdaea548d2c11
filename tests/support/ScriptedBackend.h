#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/wavein/WaveIn.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/ScriptedState.h"

// A backend for tests of the program: devices with the names a test gives, calls that fail when
// the test plans it, and access to the device opened last. Single-threaded, but for its listing
// jobs, which touch nothing of it.
class ScriptedBackend : public wavein::WaveInBackend {
 public:
  // One device per entry; an empty entry is a device that cannot be described.
  explicit ScriptedBackend(std::vector<std::optional<std::string>> deviceNames);

  unsigned DeviceCount() override;
  std::optional<std::string> DeviceName(unsigned index) override;
  // A planned failure first; then BadDevice for an index past the end; BadFormat for a format
  // that is not interleaved 16-bit PCM (IsInterleavedPcm16).
  wavein::WaveInResult Open(unsigned index, const wavein::WaveFormat& format,
                            wavein::BufferDoneNotify notify,
                            std::unique_ptr<wavein::WaveInDevice>& device) override;
  // Lists the names planned with ListAtNextRefresh, if any.
  void Refresh() override;

  // Devices that come and go: the names the next Refresh lists.
  void ListAtNextRefresh(std::vector<std::optional<std::string>> deviceNames) {
    plannedNames_ = std::move(deviceNames);
  }
  unsigned RefreshCount() const { return refreshCount_; }
  // One job, which refreshes in its result; while the listing is held (a sound server that
  // hangs), the job waits until Answer().
  std::vector<wavein::ListingJob> ListingJobs() override;
  void HoldListing() { held_ = std::promise<void>(); answer_ = held_.get_future().share(); }
  void Answer() { held_.set_value(); }

  // The nth call from now (1 = the next one) of this kind fails with result, without effect;
  // 0 cancels. Calls of the devices count across all devices of this backend.
  void FailCall(ScriptedCall call, unsigned nth,
                wavein::WaveInResult result = wavein::WaveInResult::Failed);
  void FailEveryCall(ScriptedCall call, wavein::WaveInResult result = wavein::WaveInResult::Failed);

  // The device opened last; null before the first open and once that device is destroyed.
  ScriptedDevice* LastDevice() const { return state_->LastDevice(); }
  // Successful opens so far.
  unsigned OpenCount() const { return state_->OpenCount(); }
  // Notifications made by all devices of this backend so far.
  unsigned NotificationCount() const { return state_->NotificationCount(); }

 private:
  std::vector<std::optional<std::string>> deviceNames_;
  std::optional<std::vector<std::optional<std::string>>> plannedNames_;
  unsigned refreshCount_ = 0;
  std::promise<void> held_;
  std::shared_future<void> answer_;  // none while the listing is not held
  std::shared_ptr<ScriptedState> state_ = std::make_shared<ScriptedState>();
};
