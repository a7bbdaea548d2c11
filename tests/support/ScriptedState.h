#pragma once

#include <array>
#include <optional>

#include "platform/wavein/WaveIn.h"

class ScriptedDevice;

// The calls of the scripted backend and its devices that a test can make fail.
enum class ScriptedCall { Open, Prepare, AddBuffer, Unprepare };

// What the scripted backend and the devices it opened share: the failures a test planned, the
// device opened last and the counts a test reads. Either side may outlive the other.
class ScriptedState {
 public:
  // The nth call from now (1 = the next one) fails with result; 0 cancels the plan.
  void FailCall(ScriptedCall call, unsigned nth, wavein::WaveInResult result);
  // Every call from now fails with result.
  void FailEveryCall(ScriptedCall call, wavein::WaveInResult result);
  // Counts one call; the failure planned for it, if any.
  std::optional<wavein::WaveInResult> TakeFailure(ScriptedCall call);

  void DeviceOpened(ScriptedDevice* device);
  void DeviceDestroyed(const ScriptedDevice* device);
  void CountNotification() { ++notificationCount_; }

  ScriptedDevice* LastDevice() const { return lastDevice_; }
  unsigned OpenCount() const { return openCount_; }
  unsigned NotificationCount() const { return notificationCount_; }

 private:
  struct FailurePlan {
    unsigned callsLeft = 0;  // the call that fails; 0 = none planned
    bool always = false;
    wavein::WaveInResult result = wavein::WaveInResult::Failed;
  };

  FailurePlan& Plan(ScriptedCall call) { return plans_[static_cast<size_t>(call)]; }

  std::array<FailurePlan, 4> plans_{};
  ScriptedDevice* lastDevice_ = nullptr;
  unsigned openCount_ = 0;
  unsigned notificationCount_ = 0;
};
