/*
 * Drives PulseMixer against a real sound server and checks each effect from outside, by reading
 * the server's own listing through pactl. The fixture starts the server first, opens the mixers on
 * it and picks out two devices: the pipe source that the tests change, and a monitor used to show
 * that other sources stay as they were. Later tests kill or freeze the server, so there the calls
 * must fail or return rather than succeed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OnPulseServer.h"
#include "platform/mixer/pulse/PulseMixer.h"
#include "platform/mixer/pulse/PulseMixerDevice.h"
#include "platform/wavein/pulse/PulseConnection.h"

using namespace mixer;
namespace {

using Names = std::vector<std::string>;
using Volumes = std::vector<long>;

class PulseMixerOnServer : public OnPulseServer {
 protected:
  void SetUp() override {
    OnPulseServer::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before anything needs the server.
    if (IsSkipped() || HasFatalFailure()) return;
    mixers_.emplace();
    for (unsigned i = 0; i < mixers_->MixerCount(); ++i) {
      if (mixers_->Mixer(i)->ProductName() == PulseServer::PipeDescription) line_ = mixers_->Mixer(i);
      if (mixers_->Mixer(i)->ProductName() == PulseServer::MonitorDescription) {
        monitor_ = mixers_->Mixer(i);
      }
    }
    ASSERT_NE(line_, nullptr);
    ASSERT_NE(monitor_, nullptr);
  }

  ListedDevice Listed(const std::string& name) {
    const std::string listing = server_.Pactl("list sources");
    const auto device = FindListedDevice(listing, name);
    // A fatal assertion cannot be used in a function that returns a value, so a missing device is
    // reported here and an empty ListedDevice goes back for the caller's comparisons.
    EXPECT_TRUE(device) << name << " is not in:\n" << listing;
    return device.value_or(ListedDevice{});
  }

  std::optional<PulseMixer> mixers_;
  // Both pointers are borrowed from mixers_ and must not be used once it is reset.
  MixerDevice* line_ = nullptr;  // the pipe source kd_source
  MixerDevice* monitor_ = nullptr;  // the null sink's monitor kd_sink.monitor
};

TEST_F(PulseMixerOnServer, TheWholeSourceLineSetsTheSourcesVolumeAndMute) {
  EXPECT_EQ(line_->DestinationCount(), 2);
  EXPECT_EQ(line_->Connections(Recording), Names{"Capture"}) << "a source without ports";
  // Playback exists but has no lines, which gives an empty list; destination 2 does not exist,
  // which gives nullopt.
  EXPECT_EQ(line_->Connections(Playback), Names{});
  EXPECT_EQ(line_->Connections(2), std::nullopt);

  // The two scales differ slightly: 49151 reaches the server as 49152, and must read back below as
  // 49151, the number that was set.
  ASSERT_TRUE(line_->LineVolumeSet(Recording, 0, 49151, 16384, 1));
  ListedDevice source = Listed("kd_source");
  EXPECT_EQ(source.Volumes, (Volumes{49152, 16384})) << "75 % and 25 % of the server's";
  EXPECT_TRUE(source.Mute);

  LineVolume volume;
  ASSERT_TRUE(line_->LineVolumeGet(Recording, 0, volume));
  EXPECT_EQ(volume.Left, 49151);
  EXPECT_EQ(volume.Right, 16384);
  EXPECT_EQ(volume.Mute, 1);
  EXPECT_TRUE(volume.Stereo);
  EXPECT_TRUE(volume.Selected);

  ASSERT_TRUE(line_->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  source = Listed("kd_source");
  EXPECT_EQ(source.Volumes, (Volumes{65536, 65536}));
  EXPECT_FALSE(source.Mute);
  EXPECT_EQ(Listed("kd_sink.monitor").Volumes, (Volumes{65536, 65536}))
      << "another source is not touched";
}

TEST_F(PulseMixerOnServer, RefusedSettingsLeaveTheSourceAlone) {
  struct Case {
    const char* what;
    int destination, connection;
    int32_t left, right;
  };
  // The first two cases name a line that exists and fail on the volume alone, so reading that line
  // still works; the other three name no line, and reading fails too.
  const Case cases[] = {{"below 0", Recording, 0, -1, 0},
                        {"above full", Recording, 0, 0, FullVolume + 1},
                        {"no such line", Recording, 1, 0, 0},
                        {"no playback line", Playback, 0, 0, 0},
                        {"no such destination", 2, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The refused call also asks for mute, so a setting applied in part would show in the listing
    // after the loop.
    EXPECT_FALSE(line_->LineVolumeSet(c.destination, c.connection, c.left, c.right, 1));
    LineVolume volume;
    EXPECT_EQ(line_->LineVolumeGet(c.destination, c.connection, volume),
              c.destination == Recording && c.connection == 0);
  }
  const ListedDevice source = Listed("kd_source");
  EXPECT_EQ(source.Volumes, (Volumes{65536, 65536}));
  EXPECT_FALSE(source.Mute);
}

TEST_F(PulseMixerOnServer, RestoreLinesGivesBackWhatTheSourceHadBeforeTheFirstSet) {
  server_.Pactl("set-source-volume kd_source 19661");
  server_.Pactl("set-source-mute kd_source 1");
  ASSERT_TRUE(line_->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  ASSERT_TRUE(line_->LineVolumeSet(Recording, 0, 100, 200, 0)) << "a second set keeps the first";
  // Changed behind the mixer's back: had monitor_ saved the volume when it was opened and restored
  // it without a set, 65536 would replace 13107.
  server_.Pactl("set-source-volume kd_sink.monitor 13107");

  line_->RestoreLines();
  monitor_->RestoreLines();
  ListedDevice source = Listed("kd_source");
  EXPECT_EQ(source.Volumes, (Volumes{19661, 19661}));
  EXPECT_TRUE(source.Mute);
  EXPECT_EQ(Listed("kd_sink.monitor").Volumes, (Volumes{13107, 13107}))
      << "a source it never set is left alone";

  // The first restore uses up the saved state. If it were kept, this second one would put 19661
  // back over the user's 32768.
  server_.Pactl("set-source-volume kd_source 32768");
  line_->RestoreLines();
  EXPECT_EQ(Listed("kd_source").Volumes, (Volumes{32768, 32768})) << "given back once only";
}

// No source here has ports (they come from sound cards), so the listing of one is given ports
// the server does not know: the mixer lists them, and choosing one is refused by the server.
TEST_F(PulseMixerOnServer, PortsAreLinesAndAPortTheServerRefusesChangesNothing) {
  const auto connection = wavein::PulseConnection::Connect();
  ASSERT_TRUE(connection);
  std::optional<wavein::PulseSource> source;
  {
    // The lock covers only the lookup and is released before the device below works on the same
    // connection.
    wavein::PulseConnection::Lock lock(*connection);
    source = connection->Source("kd_source");
  }
  ASSERT_TRUE(source);
  source->ports = {{"analog-input-linein", "Line In"}, {"analog-input-mic", "Microphone"}};
  source->activePort = "analog-input-mic";
  PulseMixerDevice device(*connection, *source, nullptr);
  EXPECT_EQ(device.ProductName(), PulseServer::PipeDescription);
  EXPECT_EQ(device.Connections(Recording), (Names{"Line In", "Microphone", "Capture"}));

  LineVolume volume;
  ASSERT_TRUE(device.LineVolumeGet(Recording, 0, volume));
  EXPECT_FALSE(volume.Selected) << "not the source's active port";
  ASSERT_TRUE(device.LineVolumeGet(Recording, 2, volume));
  EXPECT_TRUE(volume.Selected) << "the whole source is always selected";

  // A volume other than full is set first, so that a volume written before the port was refused
  // would show.
  server_.Pactl("set-source-volume kd_source 19661");
  EXPECT_FALSE(device.LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  EXPECT_EQ(Listed("kd_source").Volumes, (Volumes{19661, 19661}));
}

TEST_F(PulseMixerOnServer, AServerThatIsGoneFailsEveryCall) {
  server_.Kill();
  LineVolume volume;
  EXPECT_FALSE(line_->LineVolumeGet(Recording, 0, volume));
  EXPECT_FALSE(line_->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  // Nothing is compared here: the call only has to return with the server gone.
  line_->RestoreLines();
}

// The test would hang if a call waited for the frozen server without a limit.
TEST_F(PulseMixerOnServer, AServerThatHangsFailsTheCallsAndLetsTheProgramEnd) {
  // Made while the server still answers, this set leaves RestoreLines something to give back once
  // the server is frozen.
  ASSERT_TRUE(line_->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
  server_.Pause();
  LineVolume volume;
  EXPECT_FALSE(line_->LineVolumeGet(Recording, 0, volume));
  EXPECT_FALSE(line_->LineVolumeSet(Recording, 0, 0, 0, 1));
  line_->RestoreLines();
  // The mixers are destroyed before the server resumes, so closing the connection is also tested
  // against a server that does not answer.
  mixers_.reset();
  server_.Resume();
}

}  // namespace
