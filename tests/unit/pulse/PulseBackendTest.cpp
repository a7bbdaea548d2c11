/*
 * Checks how the PulseAudio capture backend and the mixers list, name, open and refresh sources,
 * mostly against a private server that the fixture starts. The tests change the server with Pactl,
 * Kill, Pause and Resume, and then compare the names listed by both sides, which must match
 * because a device finds its mixer by name. Both keep a list of their own that changes on Refresh
 * or when a finished listing is put in place, not when the server changes. Several tests rely on
 * that gap: they alter the server first and look at the outdated list before refreshing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AlsaEnvironment.h"
#include "OnPulseServer.h"
#include "audio/Relisting.h"
#include "platform/mixer/pulse/PulseMixer.h"
#include "platform/wavein/pulse/PulseBackend.h"
#include "platform/wavein/pulse/PulseConnection.h"
#include "tests/support/ScratchFolder.h"

using namespace wavein;
namespace {

using Names = std::vector<std::string>;

// 16-bit PCM with two channels: a frame takes 2 * 2 = 4 bytes, so a second takes 4 * rate, for
// example 176400 bytes at 44100 Hz.
WaveFormat Stereo16(uint32_t rate) { return {1, 2, rate, 4 * rate, 4, 16, 0}; }

Names DeviceNames(WaveInBackend& backend) {
  Names names;
  // Indexes below DeviceCount have a name, so the optional is read without a check; the index just
  // past them gives std::nullopt.
  for (unsigned i = 0; i < backend.DeviceCount(); ++i) names.push_back(*backend.DeviceName(i));
  return names;
}

Names MixerNames(mixer::MixerBackend& mixers) {
  Names names;
  for (unsigned i = 0; i < mixers.MixerCount(); ++i) {
    names.push_back(mixers.Mixer(i)->ProductName());
  }
  return names;
}

TEST(PulseBackend, WithoutAServerThereAreNoDevicesAndNoMixers) {
  ScratchFolder folder;
  AlsaEnvironment environment;
  environment.Set("PULSE_SERVER", "unix:" + folder.File("nobody-listens"));
  // A server that libpulse could start by itself must stay unstarted.
  environment.Set("HOME", folder.Path().string());
  // libpulse looks in its runtime folder for a server of the user. Pointing it into the scratch
  // folder keeps the test from finding one that happens to run on the machine.
  environment.Set("PULSE_RUNTIME_PATH", folder.File("runtime"));

  PulseBackend backend;
  EXPECT_EQ(backend.DeviceCount(), 0u);
  EXPECT_EQ(backend.DeviceName(0), std::nullopt);
  EXPECT_EQ(backend.Missing("Kalvinta Line In"),
            "The sound server is not running: start it, or choose another input");
  std::unique_ptr<WaveInDevice> device;
  EXPECT_EQ(backend.Open(0, Stereo16(44100), {}, device), WaveInResult::BadDevice);
  mixer::PulseMixer mixers;
  EXPECT_EQ(mixers.MixerCount(), 0u);
  EXPECT_EQ(mixers.Mixer(0), nullptr);
}

using PulseBackendOnServer = OnPulseServer;

TEST_F(PulseBackendOnServer, ListsTheSourcesByDescriptionMonitorsLastAndAMixerForEach) {
  Names expected = {PulseServer::PipeDescription, PulseServer::MonitorDescription};
  // The sine source is not available on every server. Where it is, it belongs between the pipe and
  // the monitor, as monitors come last.
  if (server_.HasSine()) expected.insert(expected.begin() + 1, PulseServer::SineDescription);
  PulseBackend backend;
  EXPECT_EQ(DeviceNames(backend), expected);
  EXPECT_EQ(backend.DeviceName(backend.DeviceCount()), std::nullopt);

  mixer::PulseMixer mixers;
  EXPECT_EQ(MixerNames(mixers), expected) << "each device finds its mixer by name";
  EXPECT_EQ(mixers.Mixer(mixers.MixerCount()), nullptr);
}

TEST_F(PulseBackendOnServer, SourcesOfOneDescriptionGetANumber) {
  // Each null sink brings a monitor source named after the sink's description, so two sinks called
  // Twin yield two sources with the same description.
  for (const char* sink : {"kd_twin", "kd_twin2"}) {
    server_.Pactl(std::string("load-module module-null-sink sink_name=") + sink +
                  " sink_properties=device.description=Twin");
  }
  PulseBackend backend;
  const Names names = DeviceNames(backend);
  // Guards the subtractions below: with fewer than three names the unsigned size would wrap round
  // and index far outside the vector.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[names.size() - 3], PulseServer::MonitorDescription);
  EXPECT_EQ(names[names.size() - 2], "Monitor of Twin");
  EXPECT_EQ(names[names.size() - 1], "Monitor of Twin (2)");
}

TEST_F(PulseBackendOnServer, RefusesWhatItCannotOpen) {
  std::string module = server_.Pactl(
      "load-module module-null-sink sink_name=kd_gone sink_properties=device.description=Gone");
  // pactl prints the number of the loaded module followed by a line end, which has to go before
  // the number is put into the unload command.
  module.erase(module.find_last_not_of(" \n") + 1);
  PulseBackend backend;
  const Names names = DeviceNames(backend);
  const auto gone = static_cast<unsigned>(
      std::find(names.begin(), names.end(), "Monitor of Gone") - names.begin());
  ASSERT_LT(gone, names.size());
  // Unloaded after the listing and without a Refresh, so the backend still lists the source at
  // this index and Open itself has to discover that it is gone.
  server_.Pactl("unload-module " + module);

  // Starts from a format that is otherwise valid and spoils one field, so that a refusal can be
  // traced to that field.
  auto with = [](auto change) {
    WaveFormat format = Stereo16(44100);
    change(format);
    return format;
  };
  struct Case {
    const char* what;
    unsigned index;
    WaveFormat format;
    WaveInResult expected;
  };
  const Case cases[] = {
      {"past the end", backend.DeviceCount(), Stereo16(44100), WaveInResult::BadDevice},
      {"a source gone since the listing", gone, Stereo16(44100), WaveInResult::BadDevice},
      {"not PCM", 0, with([](WaveFormat& f) { f.formatTag = 3; }), WaveInResult::BadFormat},
      {"8 bits", 0, with([](WaveFormat& f) { f.bitsPerSample = 8; }), WaveInResult::BadFormat},
      {"no channels", 0, with([](WaveFormat& f) { f.channels = 0; }), WaveInResult::BadFormat},
      {"frames of the wrong size", 0, with([](WaveFormat& f) { f.blockAlign = 2; }),
       WaveInResult::BadFormat},
      {"no rate", 0, Stereo16(0), WaveInResult::BadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<WaveInDevice> device;
    EXPECT_EQ(backend.Open(c.index, c.format, {}, device), c.expected);
    EXPECT_EQ(device, nullptr);
  }
  std::unique_ptr<WaveInDevice> device;
  // Opened once more because the table ended with a refused format, while OpenFailure is to
  // describe the source that has gone.
  ASSERT_EQ(backend.Open(gone, Stereo16(44100), {}, device), WaveInResult::BadDevice);
  EXPECT_EQ(backend.OpenFailure(),
            "The input \"Monitor of Gone\" is not there any more: plug it in again, or choose "
            "another input");
}

// Listed anew, a source that left is gone and one that came is there; a mixer of a source that
// stayed is the same mixer, which keeps what it is to give back.
TEST_F(PulseBackendOnServer, RefreshListsTheSourcesOfNowAndKeepsTheMixersOfThoseThatStayed) {
  PulseBackend backend;
  mixer::PulseMixer mixers;
  const Names before = DeviceNames(backend);
  // Kept to compare addresses after the refresh: an equal name would not prove that it is still
  // the same object.
  mixer::MixerDevice* pipe = mixers.Mixer(0);
  ASSERT_EQ(pipe->ProductName(), PulseServer::PipeDescription);
  server_.Pactl(
      "load-module module-null-sink sink_name=kd_new sink_properties=device.description=New");
  // The backend and the mixers hold separate lists, so both have to be refreshed.
  backend.Refresh();
  mixers.Refresh();
  Names expected = before;
  expected.push_back("Monitor of New");
  EXPECT_EQ(DeviceNames(backend), expected);
  EXPECT_EQ(MixerNames(mixers), expected);
  EXPECT_EQ(mixers.Mixer(0), pipe);
  EXPECT_EQ(backend.Missing(PulseServer::PipeDescription), "");

  // With the server dead both lists become empty. That differs from a server that merely hangs,
  // where the mixers are kept.
  server_.Kill();
  backend.Refresh();
  mixers.Refresh();
  EXPECT_EQ(backend.DeviceCount(), 0u);
  EXPECT_EQ(mixers.MixerCount(), 0u);
  EXPECT_EQ(backend.Missing(PulseServer::PipeDescription),
            "The sound server is not running: start it, or choose another input");
}

// A server that hangs: the listing, which runs away from the thread that uses the lists, gives
// up by itself, says why, and leaves the lists in use as they were until its answer is put in
// place; then the devices are gone, but the mixers stay, to give back their lines once the server
// answers again; a device opened meanwhile waits only briefly. The server back, all is as before.
TEST_F(PulseBackendOnServer, AListingOfAServerThatHangsAnswersByItselfAndSaysWhy) {
  using namespace std::chrono_literals;
  PulseBackend backend;
  mixer::PulseMixer mixers;
  const Names listed = DeviceNames(backend);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(backend.Unanswered(), "");
  server_.Pause();
  // Atomic because the listing works away from this thread and may run the callback there.
  std::atomic<bool> answered{false};
  std::vector<audio::Relisting::Job> jobs = backend.ListingJobs();
  // The mixers' jobs join those of the backend, so one listing covers both and its answer is put
  // in place in one go.
  for (mixer::ListingJob& job : mixers.ListingJobs()) jobs.push_back(std::move(job));
  audio::Relisting listing(std::move(jobs), [&] { answered = true; });
  EXPECT_FALSE(listing.Wait(200ms)) << "a server that hangs has not answered";
  EXPECT_EQ(DeviceNames(backend), listed) << "the list in use stays meanwhile";
  EXPECT_EQ(MixerNames(mixers), listed);
  // The 10 seconds are just an upper bound for the test; the jobs are expected to give up by
  // themselves before that.
  ASSERT_TRUE(listing.Wait(10s)) << "every job bounds its wait for the server";
  EXPECT_TRUE(answered);
  mixer::MixerDevice* pipe = mixers.Mixer(0);
  // Until this call the results are merely held. It empties the device list, yet keeps the mixers
  // and even their addresses, as the checks below show.
  listing.PutInPlace();
  EXPECT_EQ(backend.DeviceCount(), 0u);
  EXPECT_EQ(MixerNames(mixers), listed);
  EXPECT_EQ(mixers.Mixer(0), pipe);
  EXPECT_EQ(backend.Unanswered(), PulseConnection::NoAnswer);
  EXPECT_EQ(backend.Missing(PulseServer::PipeDescription), PulseConnection::NoAnswer);
  // A server that did not answer lowers the patience of later opens to UnansweredLimit; the
  // successful refresh further down restores ConnectLimit.
  EXPECT_EQ(PulseConnection::OpenLimit(), PulseConnection::UnansweredLimit);

  server_.Resume();
  backend.Refresh();
  mixers.Refresh();
  EXPECT_EQ(DeviceNames(backend), listed);
  EXPECT_EQ(MixerNames(mixers), listed);
  EXPECT_EQ(mixers.Mixer(0), pipe);
  EXPECT_EQ(backend.Unanswered(), "");
  EXPECT_EQ(PulseConnection::OpenLimit(), PulseConnection::ConnectLimit);
}

}  // namespace
