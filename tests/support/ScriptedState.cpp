/*
 * Counts calls down to a planned failure and remembers the device opened last.
 */
#include "tests/support/ScriptedState.h"

void ScriptedState::FailCall(ScriptedCall call, unsigned nth, wavein::WaveInResult result) {
  Plan(call) = {nth, false, result};
}

void ScriptedState::FailEveryCall(ScriptedCall call, wavein::WaveInResult result) {
  Plan(call) = {0, true, result};
}

std::optional<wavein::WaveInResult> ScriptedState::TakeFailure(ScriptedCall call) {
  FailurePlan& plan = Plan(call);
  if (plan.always) return plan.result;
  // With nth = 3, two calls pass and the third brings the count to 0 and fails; after that the
  // plan is spent.
  if (plan.callsLeft > 0 && --plan.callsLeft == 0) return plan.result;
  return std::nullopt;
}

void ScriptedState::DeviceOpened(ScriptedDevice* device) {
  lastDevice_ = device;
  ++openCount_;
}

void ScriptedState::DeviceDestroyed(const ScriptedDevice* device) {
  if (lastDevice_ == device) lastDevice_ = nullptr;
}
