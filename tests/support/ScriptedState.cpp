/*
 * Keeps one failure plan per kind of call, a new plan replacing the old, and a pointer to the
 * device opened last.
 */
#include "tests/support/ScriptedState.h"

namespace wavein {

void ScriptedState::FailCall(ScriptedCall call, unsigned nth, WaveInResult result) {
  Plan(call) = {nth, false, result};
}

void ScriptedState::FailEveryCall(ScriptedCall call, WaveInResult result) {
  Plan(call) = {0, true, result};
}

std::optional<WaveInResult> ScriptedState::TakeFailure(ScriptedCall call) {
  FailurePlan& plan = Plan(call);
  if (plan.always) return plan.result;
  // With nth 2, the first call takes callsLeft to 1 and passes, the second takes it to 0 and
  // fails; later ones pass.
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

}  // namespace wavein
