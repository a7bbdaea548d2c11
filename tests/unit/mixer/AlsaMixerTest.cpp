/*
 * Tests AlsaMixer against real ALSA configurations and, where one can run, a PulseAudio server.
 * The first tests write an asoundrc of their own and check which mixers are listed. The others use
 * a fixture that reaches the server through ALSA's default mixer: they change a line on one side,
 * through the mixer or through pactl, and read it back on the other. Changes made with pactl
 * arrive late, so they are awaited with ReadUntil before anything builds on them. The last part
 * covers giving lines back, within one run and after a killed one.
 */
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AlsaEnvironment.h"
#include "EndedProcess.h"
#include "PulseServer.h"
#include "platform/mixer/LineJournal.h"
#include "platform/mixer/alsa/AlsaMixer.h"
#include "tests/support/ScratchFolder.h"

using namespace mixer;
namespace {

using Names = std::vector<std::string>;

// Gives the first mixer of that name, or null if there is none. The pointer is the backend's own,
// so it must not be used once the backend is gone.
MixerDevice* FindMixer(MixerBackend& mixers, const std::string& name) {
  for (unsigned i = 0; i < mixers.MixerCount(); ++i) {
    if (mixers.Mixer(i)->ProductName() == name) return mixers.Mixer(i);
  }
  return nullptr;
}

Names CardNames() {
  Names names;
  // snd_card_next takes -1 to mean the start and sets card back to -1 after the last one, which
  // ends the loop.
  int card = -1;
  while (snd_card_next(&card) >= 0 && card >= 0) {
    char* name = nullptr;
    if (snd_card_get_name(card, &name) < 0) continue;
    names.emplace_back(name);
    // snd_card_get_name allocates the string with malloc, and the caller has to free it.
    std::free(name);
  }
  return names;
}

// An asoundrc of its own, read after the stock configuration and what it loads (where a
// desktop's sound server makes itself the default), for as long as the test runs.
class AlsaMixerConfig {
 public:
  explicit AlsaMixerConfig(const std::string& text) {
    std::filesystem::create_directories(folder_.File("alsa"));
    // The temporary stream closes at the end of this statement, so the text is on disk before ALSA
    // reads it.
    std::ofstream(folder_.File("alsa/asoundrc")) << text;
    // Names the stock file as the configuration; that file in turn loads alsa/asoundrc from the
    // folder XDG_CONFIG_HOME points to.
    environment_.Set("ALSA_CONFIG_PATH", std::string(snd_config_topdir()) + "/alsa.conf");
    environment_.Set("XDG_CONFIG_HOME", folder_.Path().string());
  }

 private:
  // Declared before environment_ and so destroyed after it: the variables are put back before the
  // folder they point to goes.
  ScratchFolder folder_;
  AlsaEnvironment environment_;
};

TEST(AlsaMixer, ListsEveryCardByNameAndNoDefaultThatDoesNotOpen) {
  // The exclamation mark replaces an earlier definition instead of merging with it. The test
  // counts on there being no card 31, so that this default cannot open.
  AlsaMixerConfig config("ctl.!default { type hw card 31 }\n");

  AlsaMixer mixers;
  const Names cards = CardNames();
  // At least, not exactly: hinted devices may add mixers behind the cards. It is an ASSERT because
  // the loop below indexes by card.
  ASSERT_GE(mixers.MixerCount(), cards.size());
  for (unsigned i = 0; i < cards.size(); ++i) EXPECT_EQ(mixers.Mixer(i)->ProductName(), cards[i]);
  EXPECT_EQ(FindMixer(mixers, std::string(AlsaDefaultMixerName)), nullptr);
  EXPECT_EQ(mixers.Mixer(mixers.MixerCount()), nullptr);
}

// A hinted capture device finds a mixer of its own name: the one line of an input without
// controls, or its card's mixer; the sound server's plugins have none, as they are not listed.
TEST(AlsaMixer, GivesEachHintedDeviceAMixerOfItsNameAndTheSoundServersPluginsNone) {
  AlsaMixerConfig config(
      "ctl.!default { type hw card 31 }\n"
      "pcm.kalvinta_file { type null; hint { show on; description \"Kalvinta file input\" } }\n"
      "pcm.kalvinta_pulse { type pulse; hint { show on; description \"Kalvinta pulse\" } }\n"
      "pcm.kalvinta_pipewire { type pipewire; hint { show on; description \"Kalvinta pw\" } }\n");

  AlsaMixer mixers;
  MixerDevice* file = FindMixer(mixers, "Kalvinta file input");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Connections(Recording), Names{"Capture"});
  LineVolume volume;
  ASSERT_TRUE(file->LineVolumeGet(Recording, 0, volume));
  EXPECT_EQ(volume.Left, FullVolume);
  EXPECT_EQ(volume.Mute, 0);
  EXPECT_TRUE(volume.VolumeDisabled && volume.MuteDisabled);
  // Setting a line without controls succeeds only if it asks for what the line already shows, full
  // volume and no mute; half volume is refused.
  EXPECT_TRUE(file->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  EXPECT_FALSE(file->LineVolumeSet(Recording, 0, FullVolume / 2, FullVolume / 2, 0));
  EXPECT_EQ(FindMixer(mixers, "Kalvinta pulse"), nullptr);
  EXPECT_EQ(FindMixer(mixers, "Kalvinta pw"), nullptr);
}

class AlsaMixerOnPulse : public testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can use
    // mixer_ without a null check.
    if (!server_.Running()) GTEST_SKIP() << "no PulseAudio server here: " << server_.Failure();
    mixer_ = FindMixer(mixers_, std::string(AlsaDefaultMixerName));
    ASSERT_NE(mixer_, nullptr) << "ALSA's default mixer does not reach the server";
  }

  ListedDevice Source() { return Listed("sources", "kd_source"); }
  // The server tells its clients of a change a moment after pactl returns: reads the line until
  // it shows this volume and mute, or a while has passed.
  LineVolume ReadUntil(int32_t level, int32_t mute) {
    LineVolume volume;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads at least once and returns the last reading even when time runs out, so callers must
    // check it. Only the left level and the mute are waited for.
    do {
      EXPECT_TRUE(mixer_->LineVolumeGet(Recording, 0, volume));
      if (volume.Mute == mute && volume.Left == level) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < limit);
    return volume;
  }
  ListedDevice Sink() { return Listed("sinks", "kd_sink"); }

  PulseServer server_;
  // Made once the server runs: the pulse plugin decides where default goes when it opens.
  AlsaMixer mixers_;
  MixerDevice* mixer_ = nullptr;

 private:
  ListedDevice Listed(const std::string& kind, const std::string& name) {
    const std::string listing = server_.Pactl("list " + kind);
    const auto device = FindListedDevice(listing, name);
    EXPECT_TRUE(device) << name << " is not in:\n" << listing;
    // A missing device has already failed the test above; the empty one lets the caller go on
    // without reading an empty optional.
    return device.value_or(ListedDevice{});
  }
};

TEST_F(AlsaMixerOnPulse, DefaultMixerShowsTheServersLinesByDirection) {
  EXPECT_EQ(mixer_->DestinationCount(), 2);
  EXPECT_EQ(mixer_->Connections(Recording), Names{"Capture"});
  EXPECT_EQ(mixer_->Connections(Playback), Names{"Master"});
  EXPECT_EQ(mixer_->Connections(2), std::nullopt);
  EXPECT_EQ(mixer_->Connections(-1), std::nullopt);

  LineVolume volume;
  ASSERT_TRUE(mixer_->LineVolumeGet(Recording, 0, volume));
  EXPECT_FALSE(volume.VolumeDisabled);
  EXPECT_FALSE(volume.MuteDisabled);
  EXPECT_TRUE(volume.Stereo);
  EXPECT_EQ(volume.Left, FullVolume);
  EXPECT_EQ(volume.Mute, 0);
  EXPECT_FALSE(mixer_->LineVolumeGet(Recording, 1, volume));
  EXPECT_FALSE(mixer_->LineVolumeGet(2, 0, volume));
}

TEST_F(AlsaMixerOnPulse, LineVolumeSetReachesTheSource) {
  // The server's 100 % is 65536, slightly more than FullVolume, so 49151 arrives as 49152, and the
  // reading below converts it back to 49151. Unequal sides would reveal a swap of left and right.
  ASSERT_TRUE(mixer_->LineVolumeSet(Recording, 0, 49151, 16384, 1));
  ListedDevice source = Source();
  EXPECT_EQ(source.Volumes, (std::vector<long>{49152, 16384})) << "75 % and 25 % of the server's";
  EXPECT_TRUE(source.Mute);

  LineVolume volume;
  ASSERT_TRUE(mixer_->LineVolumeGet(Recording, 0, volume));
  EXPECT_EQ(volume.Left, 49151);
  EXPECT_EQ(volume.Right, 16384);
  EXPECT_EQ(volume.Mute, 1);

  ASSERT_TRUE(mixer_->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  source = Source();
  EXPECT_EQ(source.Volumes, (std::vector<long>{65536, 65536}));
  EXPECT_FALSE(source.Mute);
}

TEST_F(AlsaMixerOnPulse, RefusedSettingsLeaveTheSourceAlone) {
  ASSERT_TRUE(mixer_->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  // Each refused call also asks for mute, so one that was applied in part would show in the source
  // even if its volume was not.
  EXPECT_FALSE(mixer_->LineVolumeSet(Recording, 0, -1, 0, 1));
  EXPECT_FALSE(mixer_->LineVolumeSet(Recording, 0, 0, FullVolume + 1, 1));
  EXPECT_FALSE(mixer_->LineVolumeSet(Recording, 1, 0, 0, 1));
  EXPECT_FALSE(mixer_->LineVolumeSet(2, 0, 0, 0, 1));
  const ListedDevice source = Source();
  EXPECT_EQ(source.Volumes, (std::vector<long>{65536, 65536}));
  EXPECT_FALSE(source.Mute);
}

TEST_F(AlsaMixerOnPulse, LineVolumeGetSeesChangesMadeElsewhere) {
  server_.Pactl("set-source-volume kd_source 16384");
  server_.Pactl("set-source-mute kd_source 1");
  const LineVolume volume = ReadUntil(16384, 1);
  EXPECT_EQ(volume.Left, 16384);
  EXPECT_EQ(volume.Right, 16384);
  EXPECT_EQ(volume.Mute, 1);
}

TEST_F(AlsaMixerOnPulse, RestoreLinesGivesBackWhatTheLinesHadBeforeTheFirstSet) {
  server_.Pactl("set-source-volume kd_source 16384");
  server_.Pactl("set-source-mute kd_source 1");
  // The mixer must have seen the quiet, muted state before the first set, since that is what it
  // has to remember.
  ASSERT_EQ(ReadUntil(16384, 1).Left, 16384);
  ASSERT_TRUE(mixer_->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  ASSERT_TRUE(mixer_->LineVolumeSet(Recording, 0, 100, 200, 0)) << "a second set keeps the first";
  ASSERT_TRUE(mixer_->LineVolumeSet(Playback, 0, FullVolume, FullVolume, 1));

  mixer_->RestoreLines();
  const ListedDevice source = Source();
  EXPECT_EQ(source.Volumes, (std::vector<long>{16384, 16384}));
  EXPECT_TRUE(source.Mute);
  const ListedDevice sink = Sink();
  EXPECT_EQ(sink.Volumes, (std::vector<long>{65536, 65536})) << "the null sink starts at 100 %";
  EXPECT_FALSE(sink.Mute);

  // A change made after the restore must survive a second one: the remembered state is used up, so
  // 32768 stays. The mute awaited is the one just given back.
  server_.Pactl("set-source-volume kd_source 32768");
  ASSERT_EQ(ReadUntil(32768, 1).Left, 32768);
  mixer_->RestoreLines();
  EXPECT_EQ(Source().Volumes, (std::vector<long>{32768, 32768})) << "given back once only";
}

// A run killed after it set the line leaves its journal; the next start gives the line back.
TEST_F(AlsaMixerOnPulse, TheNextStartGivesBackWhatAKilledRunSet) {
  server_.Pactl("set-source-volume kd_source 16384");
  server_.Pactl("set-source-mute kd_source 1");
  ASSERT_EQ(ReadUntil(16384, 1).Left, 16384);
  ScratchFolder folder;
  {
    LineJournal journal(folder.Path().string());
    AlsaMixer mixers(&journal);
    MixerDevice* mixer = FindMixer(mixers, std::string(AlsaDefaultMixerName));
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(mixer->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
    // The journal's file name carries the process id. This process still runs, so the file is
    // renamed to the id from EndedProcess, and passes for one left by a run that is gone.
    std::filesystem::rename(folder.File("lines-" + std::to_string(::getpid())),
                            folder.File("lines-" + std::to_string(EndedProcess())));
  }
  // The first mixer has been destroyed by now, and the line is still at full volume: only the
  // journal can bring it back.
  ASSERT_EQ(ReadUntil(FullVolume, 0).Left, FullVolume);

  LineJournal journal(folder.Path().string());
  // Constructing the mixer is all it takes to give the line back. The journal is declared first
  // because the mixer holds a pointer to it; the readings below go through the fixture's mixer_.
  AlsaMixer mixers(&journal);
  EXPECT_EQ(ReadUntil(16384, 1).Left, 16384);
  EXPECT_EQ(Source().Volumes, (std::vector<long>{16384, 16384}));
  EXPECT_TRUE(Source().Mute);
}

TEST_F(AlsaMixerOnPulse, PlaybackLineReachesTheSink) {
  // The sink starts at 100 % and unmuted, so the mute is the change that proves the call arrived.
  ASSERT_TRUE(mixer_->LineVolumeSet(Playback, 0, FullVolume, FullVolume, 1));
  const ListedDevice sink = Sink();
  EXPECT_EQ(sink.Volumes, (std::vector<long>{65536, 65536}));
  EXPECT_TRUE(sink.Mute);
}

}  // namespace
