#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "audio/FatalFailure.h"
#include "tests/unit/selection/SelectionRig.h"

// A device change with one buffer call after another made to fail. Every such failure ends the
// program with the message of that call; everything else that goes wrong is rolled back. So a
// change either raises FatalFailure or leaves a device open, selected and capturing. (A device
// that does not open is no such failure: DeviceChangeTest has it.)
namespace {

constexpr std::array AllCalls = {ScriptedCall::Prepare, ScriptedCall::AddBuffer,
                                 ScriptedCall::Unprepare};

// How many calls of each kind (in the order of AllCalls) a change makes.
using CallCounts = std::array<unsigned, AllCalls.size()>;
// Closing the device in use and opening another: two buffers prepared and queued, two
// unprepared at the close.
constexpr CallCounts OneSwitch = {2, 2, 2};
// The same twice: to the new device and back to the one in use.
constexpr CallCounts SwitchAndBack = {4, 4, 4};

std::string FatalMessage(ScriptedCall call, unsigned nth) {
  switch (call) {
    case ScriptedCall::Prepare:
      return "Problem with WaveInPrepareHdr! Application will terminate.";
    case ScriptedCall::AddBuffer:
      // Every open queues two buffers.
      return nth % 2 == 1 ? "The 1st WaveInAddBuffer NOT successful! Application will termiante."
                          : "The 2nd WaveInAddBuffer NOT successful! Application will terminate.";
    case ScriptedCall::Unprepare:
      return "Problem with final WaveInUnprepareHdr! Application will terminate.";
    case ScriptedCall::Open:
      break;
  }
  return {};
}

const char* CallName(ScriptedCall call) {
  constexpr std::array Names = {"open", "prepare", "add buffer", "unprepare"};  // by ScriptedCall
  return Names[static_cast<size_t>(call)];
}

struct Scene {
  const char* name;
  std::function<void(SelectionRig&)> stage;  // what goes wrong besides the wave-in call
  unsigned pick;
  unsigned endsOn;  // the device in use after the change
  int lineIn;
  CallCounts calls;
};

// Card A is in use; Card B works, Card C has no line input, Card D no mixer.
void StartOnCardA(SelectionRig& rig) {
  rig.mixers.Add("Card A", {{"Master"}, {"Mic", "Line"}});
  rig.mixers.Add("Card B", {{"Master"}, {"Mic", "Line In"}});
  rig.mixers.Add("Card C", {{"Master"}, {"Mic", "CD"}});
  rig.StartUpAndOpen("Card A", "line");
}

void Nothing(SelectionRig&) {}
void DeviceInUseStopped(SelectionRig& rig) { rig.devices.LastDevice()->Fail("unplugged"); }

const Scene Scenes[] = {
    {"to a working device", Nothing, 1, 1, 1, OneSwitch},
    {"to a device without a line input", Nothing, 2, 0, 1, SwitchAndBack},
    {"to a device whose line volume cannot be read",
     [](SelectionRig& rig) { rig.mixers.At(1).FailLineVolumeGet(true); }, 1, 0, 1, SwitchAndBack},
    {"to a device whose line volume cannot be set",
     [](SelectionRig& rig) { rig.mixers.At(1).FailLineVolumeSet(true); }, 1, 0, 1, SwitchAndBack},
    {"to a device without a mixer", Nothing, 3, 0, 1, OneSwitch},
    // The way back finds no line input either; that is logged, and the device is open again.
    {"back to a mixer that lost its lines",
     [](SelectionRig& rig) { rig.mixers.At(0).RemoveDestinations(); }, 2, 0, -1, SwitchAndBack},
    {"away from a device that stopped working", DeviceInUseStopped, 1, 1, 1, OneSwitch},
    {"back to a device that stopped working", DeviceInUseStopped, 3, 0, 1, OneSwitch},
};

void ExpectInUse(SelectionRig& rig, const Scene& scene) {
  ASSERT_TRUE(rig.engine.IsOpen());
  EXPECT_EQ(rig.engine.SelectedDevice(), scene.endsOn);
  EXPECT_EQ(rig.box.Selected(), scene.endsOn);
  EXPECT_EQ(rig.OpenDevice(), scene.endsOn);
  EXPECT_EQ(rig.devices.LastDevice()->Queued().size(), 2u);
  EXPECT_EQ(rig.selection.LineIn(), scene.lineIn);
  EXPECT_EQ(rig.transcript.back(), Processed);
  EXPECT_TRUE(rig.OpenDeviceNotifiesWindow());
}

TEST(DeviceChangeFaultTest, AFailedWaveInCallIsFatalAndEveryOtherEndingHasADeviceOpen) {
  for (const Scene& scene : Scenes) {
    for (size_t kind = 0; kind < AllCalls.size(); ++kind) {
      const ScriptedCall call = AllCalls[kind];
      // One past the last call: the failure planned for it never comes.
      for (unsigned nth = 1; nth <= scene.calls[kind] + 1; ++nth) {
        SCOPED_TRACE(std::string(scene.name) + ", " + CallName(call) + " call " +
                     std::to_string(nth) + " fails");
        SelectionRig rig({"Card A", "Card B", "Card C", "Card D"});
        StartOnCardA(rig);
        scene.stage(rig);
        rig.devices.FailCall(call, nth);

        std::optional<std::string> fatal;
        try {
          rig.Pick(scene.pick);
        } catch (const audio::FatalFailure& failure) {
          fatal = failure.Message();
        }

        if (nth <= scene.calls[kind]) {
          EXPECT_EQ(fatal, FatalMessage(call, nth));
          // Nothing of the change runs after the failure.
          EXPECT_EQ(std::count(rig.transcript.begin(), rig.transcript.end(), Processed), 0);
        } else {
          EXPECT_EQ(fatal, std::nullopt);
          ExpectInUse(rig, scene);
        }
      }
    }
  }
}

}  // namespace
