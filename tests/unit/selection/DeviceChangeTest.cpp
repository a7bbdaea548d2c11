#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "audio/FatalFailure.h"
#include "tests/unit/selection/SelectionRig.h"

namespace {

using mixer::FullVolume;
using mixer::Recording;
using ::testing::ElementsAreArray;

// The text shown to the user. The log gets a shorter line of its own, ending in a blank after the
// dots, so RollBack lists the two separately.
const std::string RolledBackMessage =
    "Input device (LineIn) is NOT available.... Try another mixer, or set up AUDIO properly!";

// Both names are those in use before the change, each in its own spelling: a device "Card A"
// running with a mixer "card a " is logged with the two different texts.
std::vector<std::string> ChangeStart(const std::string& device, const std::string& mixer) {
  return {"======== Change of WaveInDevice ==============",
          "Current WaveInName = [" + device + "]/MixerName = [" + mixer + "]", Flush};
}

// The first list is taken by value because it is the one that grows; the lists passed in stay as
// they were.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Everything from the failure to the end of the change. The lines are the same whether or not the
// new device had been opened; a test for a device that was opened puts the lines of that attempt
// in front.
std::vector<std::string> RollBack(const std::string& lastLine) {
  return {"",
          "============ Input Change Failed ==========",
          "Input device (LineIn) is NOT available.... ",
          Shown(RolledBackMessage),
          "Going to close new device and open previous one...", Flush,
          "Previous device was opened...",
          "Previous Mixer is going to be selected...", Flush,
          lastLine, Flush,
          Processed};
}

// Card A is in use at the start; Card B's line input is found only by the change rule; Card C
// has no line input and Card D no mixer.
class DeviceChangeTest : public ::testing::Test {
 protected:
  DeviceChangeTest() : rig({"Card A", "Card B", "Card C", "Card D"}) {
    rig.mixers.Add("Card A", {{"Master"}, {"Mic", "Line"}});
    rig.mixers.Add("Card B", {{"Master"}, {"Mic", "Rear Line In"}});
    rig.mixers.Add("Card C", {{"Master"}, {"Mic", "CD"}});
    rig.StartUpAndOpen("Card A", "line");
  }

  // Starts the engine, lets the device opened last complete one buffer and stops the engine again,
  // so it shows that the reopened device still has a working callback and not just an open state.
  void ExpectNotifiesTheWindow() { EXPECT_TRUE(rig.OpenDeviceNotifiesWindow()); }

  // The mixer and the line are indices of their own and need not equal the device number. A lineIn
  // of -1 would mean that no connection matched.
  void ExpectInUse(unsigned device, int mixer, int lineIn) {
    EXPECT_EQ(rig.engine.SelectedDevice(), device);
    EXPECT_EQ(rig.box.Selected(), device);
    EXPECT_EQ(rig.OpenDevice(), device);
    EXPECT_TRUE(rig.engine.IsOpen());
    EXPECT_EQ(rig.selection.CurrentMixer(), mixer);
    EXPECT_EQ(rig.selection.LineIn(), lineIn);
  }

  SelectionRig rig;
};

// "Rear Line In" does not begin with "line" but contains it, so connection 1 of Card B is found by
// the rule for changes where the start-up rule would find nothing.
TEST_F(DeviceChangeTest, ASuccessfulChangeOpensTheNewDeviceAndSetsItsLineToFullVolume) {
  rig.Pick(1);

  EXPECT_THAT(rig.transcript,
              ElementsAreArray(Joined(ChangeStart("Card A", "Card A"),
                                      {"Going to close previous device and open another one...",
                                       Flush, "New device was opened...",
                                       "Input device detected: 1", Flush, Processed})));
  ExpectInUse(1, 1, 1);
  EXPECT_EQ(rig.selection.PreviousDevice(), 0u);
  const mixer::LineVolume v = rig.mixers.At(1).Volume(Recording, 1);
  EXPECT_EQ(v.Left, FullVolume);
  EXPECT_EQ(v.Right, FullVolume);
  EXPECT_EQ(v.Mute, 0);
  ExpectNotifiesTheWindow();
}

TEST_F(DeviceChangeTest, TheLineOfTheDeviceLeftIsGivenBackAtOnce) {
  const mixer::LineVolume userHad{FullVolume / 4, FullVolume / 4, 1};
  rig.mixers.At(0).RestoreLines();
  rig.mixers.At(0).SetVolume(Recording, 1, userHad);
  rig.mixers.At(0).LineVolumeSet(Recording, 1, FullVolume, FullVolume, 0);

  rig.Pick(1);
  EXPECT_EQ(rig.mixers.At(0).Volume(Recording, 1).Left, userHad.Left) << "A was left";
  EXPECT_EQ(rig.mixers.At(0).Volume(Recording, 1).Mute, 1);
  EXPECT_EQ(rig.mixers.At(1).Volume(Recording, 1).Left, FullVolume) << "B is in use";

  // A failed change away from B leaves B's line as it is in use.
  rig.Pick(3);
  ExpectInUse(1, 1, 1);
  EXPECT_EQ(rig.mixers.At(1).Volume(Recording, 1).Left, FullVolume);
}

TEST_F(DeviceChangeTest, NothingHappensWithoutASelectionOrForTheDeviceInUse) {
  // Clears the fake box directly, since Select can only look for a device. The change is then
  // called without Pick, which would select one first.
  rig.box.selected.reset();
  rig.selection.WaveInDevicesChange();
  rig.Pick(0);
  EXPECT_TRUE(rig.transcript.empty());
  EXPECT_EQ(rig.devices.OpenCount(), 1u);

  // After a change from A to B the device in use is B: B again does nothing, and A is a change.
  rig.Pick(1);
  rig.transcript.clear();
  rig.Pick(1);
  EXPECT_TRUE(rig.transcript.empty());
  // One open at start-up and one for the change to Card B; picking Card B a second time must not
  // add a third.
  EXPECT_EQ(rig.devices.OpenCount(), 2u);
  rig.Pick(0);
  EXPECT_EQ(rig.transcript.front(), "======== Change of WaveInDevice ==============");
  ExpectInUse(0, 0, 1);
  EXPECT_EQ(rig.selection.PreviousDevice(), 1u);
}

TEST_F(DeviceChangeTest, ADeviceWithoutAMixerRollsBackWithItsMessageAndLeavesVolumesAlone) {
  // Card D fails at the search for its mixer, before it is opened. That is why no attempt lines
  // stand between ChangeStart and RollBack, and why the opens add up to two: Card A at start-up
  // and Card A again.
  rig.Pick(3);

  EXPECT_THAT(rig.transcript, ElementsAreArray(Joined(ChangeStart("Card A", "Card A"),
                                                      RollBack("Previous Mixer was selected..."))));
  ExpectInUse(0, 0, 1);
  // The device in use is closed and opened again; only start-up has set a volume.
  EXPECT_EQ(rig.devices.OpenCount(), 2u);
  EXPECT_EQ(rig.mixers.At(0).VolumeSets(), 1);
  EXPECT_EQ(rig.mixers.At(1).VolumeSets(), 0);
  ExpectNotifiesTheWindow();
}

TEST_F(DeviceChangeTest, ANewDeviceWithoutAUsableLineRollsBack) {
  struct Case {
    const char* name;
    unsigned device;
    std::function<void(ScriptedMixerBackend&)> scene;
    std::string detected;
  };
  const Case cases[] = {
      {"no line input", 2, [](auto&) {}, "Input device detected: -1"},
      {"volume cannot be read", 1, [](auto& m) { m.At(1).FailLineVolumeGet(true); },
       "Input device detected: 1"},
      {"volume cannot be set", 1, [](auto& m) { m.At(1).FailLineVolumeSet(true); },
       "Input device detected: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.scene(rig.mixers);
    rig.transcript.clear();
    rig.Pick(c.device);
    const std::vector<std::string> attempt = {
        "Going to close previous device and open another one...", Flush,
        "New device was opened...", c.detected, Flush};
    EXPECT_THAT(rig.transcript,
                ElementsAreArray(Joined(Joined(ChangeStart("Card A", "Card A"), attempt),
                                        RollBack("Previous Mixer was selected..."))));
    ExpectInUse(0, 0, 1);
    rig.mixers.At(1).FailLineVolumeGet(false);
    rig.mixers.At(1).FailLineVolumeSet(false);
  }
}

// Two changes are needed to tell the device in use from the one before it: after A to B, the
// failed pick of Card D must end on B, and the previous device is then B as well, not A.
TEST_F(DeviceChangeTest, AFailedChangeReturnsToTheDeviceInUseNotTheOneBeforeIt) {
  rig.Pick(1);
  rig.transcript.clear();
  rig.Pick(3);
  EXPECT_THAT(rig.transcript, ElementsAreArray(Joined(ChangeStart("Card B", "Card B"),
                                                      RollBack("Previous Mixer was selected..."))));
  ExpectInUse(1, 1, 1);
  EXPECT_EQ(rig.selection.PreviousDevice(), 1u);
  ExpectNotifiesTheWindow();
}

TEST(DeviceChangeNamesTest, StartUpIgnoresCaseAndBlanksButAChangeNeedsEqualNames) {
  // The mixer "card a " matches the device "Card A" only once case and outer blanks are ignored,
  // which start-up does and a change does not.
  SelectionRig rig({"Card A", "Card B"});
  rig.mixers.Add("card a ", {{}, {"Line"}});
  rig.mixers.Add("Card B", {{}, {"Line"}});
  rig.StartUpAndOpen(" CARD A", "line");
  EXPECT_EQ(rig.selection.CurrentMixer(), 0);

  rig.Pick(1);
  EXPECT_EQ(rig.engine.SelectedDevice(), 1u);
  EXPECT_EQ(rig.selection.CurrentMixer(), 1);

  // "Card A" and "card a " are not equal, so the way back finds no mixer and is rolled back.
  rig.transcript.clear();
  rig.Pick(0);
  // ChangeStart fills entries 0 to 2, its flush mark included, so entry 3 is the first line of
  // what follows. The blank line there belongs to the roll-back; an attempt would have begun with
  // "Going to close previous device and open another one...".
  EXPECT_EQ(rig.transcript.at(3), "");
  EXPECT_EQ(rig.transcript.at(4), "============ Input Change Failed ==========");
  EXPECT_EQ(rig.engine.SelectedDevice(), 1u);
  EXPECT_EQ(rig.OpenDevice(), 1u);
}

// Both mixer names fit the device by the start-up rule, and start-up ends on mixer 1. A roll-back
// that searched again by equal names would land on mixer 0, which has only "Mic", so the mixer in
// use has to be remembered.
TEST(DeviceChangeNamesTest, ARollBackTakesBackTheMixerThatWasInUse) {
  SelectionRig rig({"Card A", "Card D"});
  rig.mixers.Add("Card A", {{}, {"Mic"}});
  rig.mixers.Add("card a", {{}, {"Line"}});
  rig.StartUpAndOpen("Card A", "line");
  ASSERT_EQ(rig.selection.CurrentMixer(), 1);

  rig.Pick(1);
  EXPECT_THAT(rig.transcript,
              ElementsAreArray(Joined(ChangeStart("Card A", "card a"),
                                      RollBack("Previous Mixer was selected..."))));
  EXPECT_EQ(rig.selection.CurrentMixer(), 1);
  EXPECT_EQ(rig.selection.LineIn(), 0);
  EXPECT_EQ(rig.OpenDevice(), 0u);
}

// Start-up found the mixer without regard to case and blanks; the way back must not lose it.
TEST(DeviceChangeNamesTest, APreviousDeviceWithoutAnEqualMixerKeepsWorking) {
  SelectionRig rig({"Card A", "Card D"});
  rig.mixers.Add("card a ", {{}, {"Line"}});
  rig.StartUpAndOpen("Card A", "line");

  rig.Pick(1);
  EXPECT_THAT(rig.transcript, ElementsAreArray(Joined(ChangeStart("Card A", "card a "),
                                                      RollBack("Previous Mixer was selected..."))));
  EXPECT_EQ(rig.selection.CurrentMixer(), 0);
  EXPECT_EQ(rig.selection.LineIn(), 0);
  EXPECT_EQ(rig.OpenDevice(), 0u);
}

}  // namespace

namespace {

// The sound server behind ALSA's default is gone: its device stopped working and opens no more.
// The line name fits default's mixer but not the generator's.
TEST(DeviceChangeAfterAFailure, TheDeviceChosenStaysOpenInsteadOfGoingBackToTheDeadOne) {
  SelectionRig rig({"default", "Signal generator"});
  rig.mixers.Add("default", {{}, {"Capture"}});
  rig.mixers.Add("Signal generator", {{"Wave"}, {"Line In", "Microphone", "CD"}});
  rig.StartUpAndOpen("default", "Capture");
  rig.devices.LastDevice()->Fail("Connection refused");
  rig.devices.FailCall(ScriptedCall::Open, 2);  // default, opened again

  EXPECT_NO_THROW(rig.Pick(1));
  ASSERT_TRUE(rig.engine.IsOpen());
  EXPECT_EQ(rig.OpenDevice(), 1u);
  EXPECT_EQ(rig.engine.SelectedDevice(), 1u);
  EXPECT_EQ(rig.box.Selected(), 1u);
  EXPECT_EQ(rig.selection.LineIn(), -1);
  EXPECT_NE(std::find(rig.transcript.begin(), rig.transcript.end(), Shown(RolledBackMessage)),
            rig.transcript.end());
  EXPECT_TRUE(rig.OpenDeviceNotifiesWindow());
}

}  // namespace

namespace {

// Its sound server stopped: the device does not open. That is said, and the one in use is back.
TEST_F(DeviceChangeTest, AChosenDeviceThatDoesNotOpenIsSaidAndTheOneInUseComesBack) {
  rig.devices.FailCall(ScriptedCall::Open, 1, wavein::WaveInResult::BadDevice);
  EXPECT_NO_THROW(rig.Pick(1));
  const std::string why = "The input device does not open (no such device): choose another input";
  EXPECT_THAT(rig.transcript, ::testing::Contains(Shown(why)));
  EXPECT_THAT(rig.transcript, ::testing::Not(::testing::Contains(Shown(RolledBackMessage))));
  ExpectInUse(0, 0, 1);
  ExpectNotifiesTheWindow();
}

TEST_F(DeviceChangeTest, WhenNoDeviceOpensNoneIsOpenAndTheProgramGoesOn) {
  rig.devices.FailEveryCall(ScriptedCall::Open, wavein::WaveInResult::BadDevice);
  EXPECT_NO_THROW(rig.Pick(1));
  EXPECT_FALSE(rig.engine.IsOpen());
  EXPECT_EQ(rig.box.Selected(), 0u);
  EXPECT_EQ(rig.transcript.back(), Processed);
}

// A device that stopped working and is chosen again is opened anew: its server came back.
TEST_F(DeviceChangeTest, TheDeviceInUseChosenAgainAfterItStoppedIsOpenedAnew) {
  rig.devices.LastDevice()->Fail("Connection terminated");
  rig.Pick(0);
  EXPECT_EQ(rig.devices.OpenCount(), 2u);
  ExpectInUse(0, 0, 1);
  EXPECT_EQ(rig.engine.DeviceFailure(), std::nullopt);
  ExpectNotifiesTheWindow();
}

// The devices listed anew: the one in use is found again by its name wherever it is now, and
// while it is not listed none is selected and nothing else is opened in its place.
TEST_F(DeviceChangeTest, AListingFindsTheDeviceInUseByItsNameInTheListOfNow) {
  rig.devices.ListAtNextRefresh({"Card B", "Card A"});
  EXPECT_EQ(rig.ListAnew(), std::nullopt);
  EXPECT_THAT(rig.box.entries, ElementsAreArray(std::vector<FakeDeviceBox::Entry>{
                                   {"Card B", 0}, {"Card A", 1}}));
  ExpectInUse(1, 0, 1);
  ExpectNotifiesTheWindow();

  rig.devices.ListAtNextRefresh({"Card B"});
  EXPECT_EQ(rig.ListAnew(),
            "The input \"Card A\" is not there any more: plug it in again, or choose another "
            "input");
  EXPECT_FALSE(rig.engine.IsOpen());
  EXPECT_EQ(rig.box.Selected(), std::nullopt);
  EXPECT_EQ(rig.box.entries.size(), 1u);

  rig.devices.ListAtNextRefresh({"Card C", "Card B", "Card A"});
  EXPECT_EQ(rig.ListAnew(), std::nullopt);
  ExpectInUse(2, 0, 1);
  EXPECT_EQ(rig.devices.RefreshCount(), 3u);
}

// A listing that does not answer at once (a sound server that hangs) is left on its way: the
// box keeps what it shows and the input in use is closed meanwhile; the window is told when the
// answer comes, and only then is the box filled anew and the input found by its name and opened.
TEST_F(DeviceChangeTest, AListingThatDoesNotAnswerAtOnceIsTakenWhenItAnswers) {
  using namespace std::chrono_literals;
  const std::vector<FakeDeviceBox::Entry> before = rig.box.entries;
  rig.devices.HoldListing();
  rig.devices.ListAtNextRefresh({"Card E", "Card A"});
  EXPECT_EQ(rig.selection.ListAnew(50ms), std::nullopt);
  EXPECT_TRUE(rig.selection.ListingPending());
  EXPECT_EQ(rig.box.entries, before);
  EXPECT_FALSE(rig.engine.IsOpen()) << "closed, so that a card it holds is listed too";
  EXPECT_EQ(rig.selection.ListAnew(50ms), std::nullopt) << "the one on its way serves";
  EXPECT_EQ(rig.listingsAnswered, 0);

  rig.devices.Answer();
  ASSERT_TRUE(rig.AwaitListingAnswered()) << "the window is told";
  EXPECT_EQ(rig.listingsAnswered, 1);
  EXPECT_EQ(rig.selection.FinishListing(), std::nullopt);
  EXPECT_FALSE(rig.selection.ListingPending());
  EXPECT_THAT(rig.box.entries, ElementsAreArray(std::vector<FakeDeviceBox::Entry>{
                                   {"Card E", 0}, {"Card A", 1}}));
  ExpectInUse(1, 0, 1);
  EXPECT_EQ(rig.devices.RefreshCount(), 1u);
  EXPECT_EQ(rig.selection.FinishListing(), std::nullopt) << "an answer is taken once";
  EXPECT_EQ(rig.devices.RefreshCount(), 1u);
}

// The user chose another input from the box while the listing was on its way: that input stays
// open as it is, and is found in the lists of now by its name.
TEST_F(DeviceChangeTest, AnInputChosenWhileTheListingIsOnItsWayStaysOpen) {
  using namespace std::chrono_literals;
  rig.devices.HoldListing();
  rig.devices.ListAtNextRefresh({"Card D", "Card B", "Card A"});
  EXPECT_EQ(rig.selection.ListAnew(0ms), std::nullopt);
  rig.Pick(1);
  ExpectInUse(1, 1, 1);
  const unsigned opens = rig.devices.OpenCount();
  rig.devices.Answer();
  ASSERT_TRUE(rig.AwaitListingAnswered());
  EXPECT_EQ(rig.selection.FinishListing(), std::nullopt);
  EXPECT_EQ(rig.devices.RefreshCount(), 1u);
  EXPECT_THAT(rig.box.entries, ElementsAreArray(std::vector<FakeDeviceBox::Entry>{
                                   {"Card D", 0}, {"Card B", 1}, {"Card A", 2}}));
  EXPECT_EQ(rig.engine.SelectedDevice(), 1u);
  EXPECT_EQ(rig.box.Selected(), 1u);
  EXPECT_TRUE(rig.engine.IsOpen());
  EXPECT_EQ(rig.devices.OpenCount(), opens) << "not opened again";
  EXPECT_EQ(rig.selection.CurrentMixer(), 1);
}

TEST_F(DeviceChangeTest, AListingSaysWhyTheDeviceInUseDoesNotOpen) {
  rig.devices.FailCall(ScriptedCall::Open, 1, wavein::WaveInResult::BadDevice);
  EXPECT_EQ(rig.ListAnew(),
            "The input device does not open (no such device): choose another input");
  EXPECT_FALSE(rig.engine.IsOpen());
  EXPECT_EQ(rig.ListAnew(), std::nullopt);
  ExpectInUse(0, 0, 1);
}

}  // namespace
