/*
 * Runs start-up selection through a SelectionRig. Each test scripts the input devices and the
 * mixers, calls StartUp with a wanted device name and a wanted line name, then reads the outcome
 * from the transcript, the device box, the engine and the mixers' volumes. Device numbers and
 * mixer numbers are separate sequences joined by name alone, so several tests list the two in
 * different orders. The last test walks a table of set-ups in which StartUp must throw, and checks
 * what the failure carries as well as what was logged before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "audio/FatalFailure.h"
#include "tests/unit/selection/SelectionRig.h"

namespace {

using mixer::FullVolume;
using mixer::Recording;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;

using Entry = FakeDeviceBox::Entry;

// The parentheses matter: with braces the initializer-list constructor would be chosen, and the
// string would hold two characters instead of 63.
const std::string Equals63(63, '=');

// The connection is counted within the Recording destination. Both channels must be at full and
// the mute off, so a line raised on one side only, or left muted, does not pass.
bool AtFullVolume(const ScriptedMixer& mixer, int connection) {
  const mixer::LineVolume v = mixer.Volume(Recording, connection);
  return v.Left == FullVolume && v.Right == FullVolume && v.Mute == 0;
}

// The wanted name differs from the device's in case and has white space around it, yet device 1 is
// found. The log still shows the name as it was given, which explains the two spaces after "New
// SBName =".
TEST(StartUpSelectionTest, WritesTheWholeLogAndUsesTheMixerThatMatched) {
  SelectionRig rig({"HDA Intel", "USB Audio", "Signal generator"});
  rig.mixers.Add("HDA Intel", {{"Master"}, {"Capture"}});
  rig.mixers.Add("USB Audio", {{"Speaker"}, {"Mic", "Line In", "CD"}});
  rig.mixers.Add("Signal generator", {{"Wave"}, {"Line In", "Microphone", "CD"}});
  // The line starts uneven and muted, so the full-volume check below can pass only if StartUp
  // raised both channels and cleared the mute.
  rig.mixers.At(1).SetVolume(Recording, 1, {.Left = 100, .Right = 200, .Mute = 1});

  // "line" picks connection 1 of the mixer's second list, "Line In", because the name begins with
  // it when case is ignored; "Mic" before it does not.
  rig.selection.StartUp(" usb AUDIO\t", "line");

  // The whole transcript is compared in order, Flush marks included, so an extra, missing or moved
  // line fails. SelectedDevice appears twice on purpose: the first is followed by a Flush and the
  // second is not.
  EXPECT_THAT(rig.transcript,
              ElementsAreArray<std::string>({
                  "WaveInGetNumDevs = 3",
                  "",
                  Equals63,
                  "NoOfInputs = 3",
                  "WaveInName[0] = [HDA Intel]", Flush,
                  "WaveInName[1] = [USB Audio]", Flush,
                  "WaveInName[2] = [Signal generator]", Flush,
                  "SelectedDevice = [1]", Flush,
                  "SelectedDevice = [1]",
                  "New SBName =  usb AUDIO\t", Flush,
                  "MixerName[0] = [HDA Intel]", Flush,
                  "MixerName[1] = [USB Audio]", Flush,
                  "MixerName[2] = [Signal generator]", Flush,
                  "CurrentMixer = [1]",
                  Equals63,
                  "",
                  "Recording = 1",
                  "All mixer connections:",
                  std::string(22, '='), Flush,
                  "Mixer.Destinations[Recording].Connections[0].Data.szName = Mic", Flush,
                  "Mixer.Destinations[Recording].Connections[1].Data.szName = Line In", Flush,
                  "Mixer.Destinations[Recording].Connections[2].Data.szName = CD", Flush,
                  std::string(59, '='),
                  "LineIn      = 1",
                  "LineIn name = line",
                  std::string(28, '='),
                  "WaveInName = [USB Audio]/MixerName = [USB Audio]",
              }));
  // Each entry pairs the name shown with its device number, and that number, not the row, is what
  // Selected() is compared with.
  EXPECT_THAT(rig.box.entries, ElementsAre(Entry{"HDA Intel", 0}, Entry{"USB Audio", 1},
                                           Entry{"Signal generator", 2}));
  EXPECT_EQ(rig.box.Selected(), 1u);
  EXPECT_EQ(rig.engine.SelectedDevice(), 1u);
  EXPECT_EQ(rig.selection.PreviousDevice(), 1u);
  EXPECT_EQ(rig.selection.CurrentMixer(), 1);
  EXPECT_EQ(rig.selection.LineIn(), 1);
  EXPECT_TRUE(AtFullVolume(rig.mixers.At(1), 1));
  // Not the last mixer enumerated, which the matching one is no longer mistaken for.
  EXPECT_EQ(rig.mixers.At(2).VolumeSets(), 0);
  // Opening is the window's next step.
  EXPECT_EQ(rig.devices.OpenCount(), 0u);
}

// The mixers are added in the opposite order to the devices. The fallback takes device 0, "HDA
// Intel", whose mixer is number 1, so matching by position would raise the wrong line.
TEST(StartUpSelectionTest, AnUnknownDeviceNameFallsBackToTheFirstDeviceWhoseNameFindsTheMixer) {
  SelectionRig rig({"HDA Intel", "USB Audio"});
  // The empty first list keeps a destination in front of the recording one, so that {"Line"} lands
  // at index 1, where Recording is.
  rig.mixers.Add("USB Audio", {{}, {"Line"}});
  rig.mixers.Add("HDA Intel", {{}, {"Line"}});

  rig.selection.StartUp("Missing Card", "line");

  // This matcher ignores order and only shows that both lines are present; the slice of five
  // entries below pins their sequence and the flushes between them.
  EXPECT_THAT(rig.transcript, IsSupersetOf<std::string>({"SBName = Missing Card was not found!",
                                                         "New SBName = HDA Intel"}));
  const auto notFound = std::find(rig.transcript.begin(), rig.transcript.end(),
                                  "SBName = Missing Card was not found!");
  EXPECT_THAT(std::vector<std::string>(notFound, notFound + 5),
              ElementsAre("SBName = Missing Card was not found!", Flush, "SelectedDevice = [0]",
                          "New SBName = HDA Intel", Flush));
  EXPECT_EQ(rig.selection.DeviceName(), "HDA Intel");
  EXPECT_EQ(rig.engine.SelectedDevice(), 0u);
  EXPECT_EQ(rig.box.Selected(), 0u);
  EXPECT_EQ(rig.selection.CurrentMixer(), 1);
  EXPECT_TRUE(AtFullVolume(rig.mixers.At(1), 0));
}

// Devices 0 and 2 give no description. The box leaves them out, but the remaining entries keep
// their real numbers, 1 and 3, so the second row stands for device 3.
TEST(StartUpSelectionTest, DevicesThatCannotBeDescribedAreSkippedWithoutAGapInTheBox) {
  SelectionRig rig({std::nullopt, "USB Audio", std::nullopt, "Signal generator"});
  rig.mixers.Add("USB Audio", {{}, {"Line"}});
  rig.mixers.Add("Signal generator", {{}, {"Line In"}});

  rig.selection.StartUp("Signal generator", "line");

  EXPECT_THAT(rig.box.entries,
              ElementsAre(Entry{"USB Audio", 1}, Entry{"Signal generator", 3}));
  EXPECT_EQ(rig.box.Selected(), 3u);
  EXPECT_EQ(rig.engine.SelectedDevice(), 3u);
  // Unlike the box, this list keeps an empty name for each device that could not be described, so
  // it can still be indexed by device number.
  EXPECT_THAT(rig.selection.WaveInName(), ElementsAre("", "USB Audio", "", "Signal generator"));
  EXPECT_THAT(rig.transcript, IsSupersetOf<std::string>({"WaveInName[1] = [USB Audio]",
                                                         "WaveInName[3] = [Signal generator]"}));
  // The superset check above would overlook additional lines; the count shows that nothing was
  // logged for the two undescribable devices.
  EXPECT_EQ(std::count_if(rig.transcript.begin(), rig.transcript.end(),
                          [](const std::string& line) { return line.starts_with("WaveInName["); }),
            2);

  // Without a match the first device listed is used, not the undescribable device 0.
  SelectionRig unmatched({std::nullopt, "USB Audio", "Signal generator"});
  unmatched.mixers.Add("USB Audio", {{}, {"Line"}});
  unmatched.selection.StartUp("Missing Card", "line");
  EXPECT_EQ(unmatched.engine.SelectedDevice(), 1u);
  EXPECT_EQ(unmatched.box.Selected(), 1u);
  EXPECT_EQ(unmatched.selection.DeviceName(), "USB Audio");
  // Device 1 goes with mixer 0 here, since only one mixer was added and it is found by name.
  EXPECT_TRUE(AtFullVolume(unmatched.mixers.At(0), 0));
}

TEST(StartUpSelectionTest, EachFatalFailureCarriesItsMessageLogLineAndOrder) {
  const std::string connectionsMessage =
      "Mixer.Destinations[CurrentMixer].Connections.Count = 0!\n"
      "      Try another mixer or set up AUDIO properly!";
  // This is the first line of connectionsMessage without its line break: the log gets the short
  // form and the user the advice as well.
  const std::string connectionsLine = "Mixer.Destinations[CurrentMixer].Connections.Count = 0!";
  const std::string lineInMessage =
      "LineIn device is NOT available, probably error in INI file... \n"
      "       Try another mixer or set up AUDIO properly!";
  // This text and the next serve as both the message and the log line of their cases.
  const std::string getVolume = "Problem getting LineIn volume... Set AUDIO properly, please!";
  const std::string setVolume = "Problem setting LineIn volume... Set AUDIO properly, please!";
  const std::string namesLine = "WaveInName = [Card]/MixerName = [Card]";
  using Scene = std::function<void(ScriptedMixerBackend&)>;
  // One set-up that must fail: the devices and the scene are its input, the remaining fields what
  // is expected of the failure and of the transcript.
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> devices;
    Scene scene;
    std::string message;
    // The line the failure carries for its catcher to log. StartUp does not write it itself, which
    // is why lastLogged differs from it in these cases; it is empty where the failure brings none.
    std::string logLine;
    bool logFirst;
    std::string lastLogged;  // nothing of the selection is logged after it
  };
  // The cases follow StartUp's progress, and lastLogged shows how far each got: nothing without
  // devices, the ruler of 59 when connections or the line are missing, the names line when only
  // the volume fails. "Rear Line In" contains "line" but does not begin with it, so it is no
  // match.
  const Case cases[] = {
      {"no devices", {}, [](auto&) {}, "Input devices are not available", "", false, ""},
      {"no device describable", {std::nullopt}, [](auto&) {}, "Input devices are not available",
       "", false, "SBName = Card was not found!"},
      {"no mixers", {"Card"}, [](auto&) {}, connectionsMessage, connectionsLine, true,
       std::string(59, '=')},
      // The first mixer is another device's: its line is not the device's to set.
      {"no mixer of the device's name", {"Card"},
       [](auto& m) { m.Add("Microphone", {{}, {"Line"}}); }, connectionsMessage,
       connectionsLine, true, std::string(59, '=')},
      {"mixer without destinations", {"Card"},
       [](auto& m) { m.Add("Card", {{"Master"}, {"Line"}}).RemoveDestinations(); },
       connectionsMessage, connectionsLine, true, std::string(59, '=')},
      {"no recording destination", {"Card"}, [](auto& m) { m.Add("Card", {{"Master"}}); },
       connectionsMessage, connectionsLine, true, std::string(59, '=')},
      {"recording without connections", {"Card"},
       [](auto& m) { m.Add("Card", {{"Master"}, {}}); }, connectionsMessage, connectionsLine,
       true, std::string(59, '=')},
      {"line only inside a connection name", {"Card"},
       [](auto& m) { m.Add("Card", {{}, {"Mic", "Rear Line In"}}); }, lineInMessage,
       "Expected LineIn device is NOT available!", false, std::string(59, '=')},
      {"volume cannot be read", {"Card"},
       [](auto& m) { m.Add("Card", {{}, {"Line"}}).FailLineVolumeGet(true); }, getVolume,
       getVolume, false, namesLine},
      {"volume cannot be set", {"Card"},
       [](auto& m) { m.Add("Card", {{}, {"Line"}}).FailLineVolumeSet(true); }, setVolume,
       setVolume, false, namesLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case keeps mixers, transcript and volume counts from carrying over to the
    // next.
    SelectionRig rig(c.devices);
    // The scene must run before StartUp, which looks for the mixers while it runs.
    c.scene(rig.mixers);
    try {
      rig.selection.StartUp("Card", "line");
      ADD_FAILURE() << "no failure";
    } catch (const audio::FatalFailure& failure) {
      EXPECT_EQ(failure.Message(), c.message);
      EXPECT_EQ(failure.LogLine, c.logLine);
      EXPECT_EQ(failure.LogFirst, c.logFirst);
    }
    // Flush marks are dropped so that the last element is a line of text, whether or not a flush
    // followed it.
    std::vector<std::string> logged;
    for (const std::string& line : rig.transcript) {
      if (line != Flush) logged.push_back(line);
    }
    // With no devices nothing is logged at all, and calling back() on an empty vector is
    // undefined, so that case compares as an empty string.
    EXPECT_EQ(logged.empty() ? "" : logged.back(), c.lastLogged);
    // No failure may leave a volume changed. A set that the mixer refuses does not count either,
    // so the last case expects 0 too.
    for (unsigned i = 0; i < rig.mixers.MixerCount(); ++i) {
      EXPECT_EQ(rig.mixers.At(i).VolumeSets(), 0);
    }
  }
}

}  // namespace
