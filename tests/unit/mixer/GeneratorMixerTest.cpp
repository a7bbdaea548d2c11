/*
 * Checks the generator's mixer through its public calls: the names and counts it reports, the
 * state its lines start in, and that a setting reaches only the line it is meant for. A line is a
 * connection index within a destination, Playback or Recording. Each test makes its own
 * GeneratorMixer and counts on it starting fresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/mixer/generator/GeneratorMixer.h"
#include "platform/wavein/generator/GeneratorBackend.h"

using namespace mixer;
namespace {

using Names = std::vector<std::string>;

TEST(GeneratorMixer, IsOneMixerNamedLikeTheGeneratorDevice) {
  GeneratorMixer mixer;
  EXPECT_EQ(mixer.ProductName(), wavein::GeneratorDeviceName);
  EXPECT_EQ(mixer.MixerCount(), 1u);
  EXPECT_EQ(mixer.Mixer(0), &mixer);
  EXPECT_EQ(mixer.Mixer(1), nullptr);
  EXPECT_EQ(mixer.DestinationCount(), 2);
  EXPECT_EQ(mixer.Connections(Playback), Names{"Wave"});
  EXPECT_EQ(mixer.Connections(Recording), (Names{"Line In", "Microphone", "CD", "Capture"}));
  EXPECT_EQ(mixer.Connections(2), std::nullopt);
  EXPECT_EQ(mixer.Connections(-1), std::nullopt);
}

// One line under Playback and four under Recording, to match the connection names checked above. A
// line added to the mixer has to be added here too, or ExpectAllAtStart does not look at it.
const std::vector<std::pair<int, int>> AllLines = {
    {Playback, 0}, {Recording, 0}, {Recording, 1}, {Recording, 2}, {Recording, 3}};

// A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes on.
void ExpectAllAtStart(GeneratorMixer& mixer) {
  for (const auto& [destination, connection] : AllLines) {
    LineVolume volume;
    ASSERT_TRUE(mixer.LineVolumeGet(destination, connection, volume));
    EXPECT_EQ(volume.Left, GeneratorMixer::StartVolume);
    EXPECT_EQ(volume.Right, GeneratorMixer::StartVolume);
    EXPECT_EQ(volume.Mute, 0);
  }
}

TEST(GeneratorMixer, EveryLineStartsAtHalfVolumeAndHeard) {
  GeneratorMixer mixer;
  ExpectAllAtStart(mixer);
  LineVolume volume;
  ASSERT_TRUE(mixer.LineVolumeGet(Recording, 0, volume));
  EXPECT_TRUE(volume.Stereo);
  EXPECT_FALSE(volume.VolumeDisabled);
  EXPECT_FALSE(volume.MuteDisabled);
}

TEST(GeneratorMixer, EachLineKeepsItsOwnSetting) {
  GeneratorMixer mixer;
  // The two sides differ so that swapped channels would show, and mute 7 has to read back as 1.
  ASSERT_TRUE(mixer.LineVolumeSet(Recording, 1, 100, FullVolume, 7));
  ASSERT_TRUE(mixer.LineVolumeSet(Recording, 0, FullVolume, 0, 0));

  LineVolume microphone;
  ASSERT_TRUE(mixer.LineVolumeGet(Recording, 1, microphone));
  EXPECT_EQ(microphone.Left, 100);
  EXPECT_EQ(microphone.Right, FullVolume);
  EXPECT_EQ(microphone.Mute, 1) << "any mute but 0 mutes";
  EXPECT_FALSE(microphone.Selected);

  LineVolume lineIn;
  ASSERT_TRUE(mixer.LineVolumeGet(Recording, 0, lineIn));
  EXPECT_EQ(lineIn.Left, FullVolume);
  EXPECT_EQ(lineIn.Right, 0);
  EXPECT_EQ(lineIn.Mute, 0);

  // Playback 0 has the same connection index as the Recording line just set, so this shows that
  // the destination counts too.
  LineVolume wave;
  ASSERT_TRUE(mixer.LineVolumeGet(Playback, 0, wave));
  EXPECT_EQ(wave.Left, GeneratorMixer::StartVolume);
}

TEST(GeneratorMixer, RefusesLinesThatDoNotExistAndVolumesOutOfRange) {
  struct Case {
    int destination, connection;
    int32_t left, right;
  };
  GeneratorMixer mixer;
  // The first five cases name a line that does not exist; the last two are one step outside 0 to
  // FullVolume, once on each side.
  for (const Case& c : {Case{Playback, 1, 0, 0}, Case{Recording, 4, 0, 0},
                        Case{Recording, -1, 0, 0}, Case{2, 0, 0, 0}, Case{-1, 0, 0, 0},
                        Case{Recording, 0, -1, 0}, Case{Recording, 0, 0, FullVolume + 1}}) {
    // Mute 1 differs from the starting 0, so a refused call that still stored its mute would show
    // in the check after the loop.
    EXPECT_FALSE(mixer.LineVolumeSet(c.destination, c.connection, c.left, c.right, 1))
        << c.destination << "/" << c.connection << " " << c.left << "," << c.right;
  }
  ExpectAllAtStart(mixer);
  LineVolume volume;
  EXPECT_FALSE(mixer.LineVolumeGet(Recording, 4, volume));
  EXPECT_FALSE(mixer.LineVolumeGet(2, 0, volume));
}

}  // namespace
