/*
 * Checks the journal that keeps on disk what a line has to be given back, first LineJournal alone
 * in a scratch folder, then under a PulseMixer on a private sound server. Each record is a key, a
 * tab and a text on one line, in a file named after the process that keeps it. Keep and Forget
 * write and remove records, TakeLeft hands over those of ended processes, and TakeReleased those
 * that this process let go with Release. The server tests are skipped where no sound server is
 * installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AlsaEnvironment.h"
#include "EndedProcess.h"
#include "PulseServer.h"
#include "platform/mixer/LineJournal.h"
#include "platform/mixer/pulse/PulseMixer.h"
#include "tests/support/ScratchFolder.h"

using namespace mixer;
namespace {

namespace fs = std::filesystem;

// Test and journal run in one process, so both arrive at the same name: process 4321 gives
// "lines-4321".
std::string OwnFile(const ScratchFolder& folder) {
  return folder.File("lines-" + std::to_string(::getpid()));
}

// Sorted, because a directory iterator promises no order and the result is compared as a whole.
std::vector<std::string> FileNames(const ScratchFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LineJournal, KeepsTheRecordsOnDiskWhileTheyAreNotGivenBackAndLeavesNothingAfter) {
  ScratchFolder folder;
  {
    LineJournal journal(folder.Path().string());
    EXPECT_FALSE(fs::exists(OwnFile(folder))) << "nothing kept, no file";
    journal.Keep("pulse-source mic", "1 2 65536 65536 analog-input-mic");
    journal.Keep("alsa-control hw:0", "1,3,100,200,0");
    // The tab separates key from record in the file, so a key that holds one could not be read
    // back; the comparison below shows that it is not written.
    journal.Keep("bad\tkey", "record");
    // The records come out sorted by key, not in the order they were kept.
    EXPECT_EQ(ReadWholeFile(OwnFile(folder)),
              "alsa-control hw:0\t1,3,100,200,0\npulse-source mic\t1 2 65536 65536 "
              "analog-input-mic\n");
    EXPECT_EQ(fs::status(OwnFile(folder)).permissions() & fs::perms::others_read,
              fs::perms::none);
    journal.Forget("pulse-source mic");
    EXPECT_EQ(ReadWholeFile(OwnFile(folder)), "alsa-control hw:0\t1,3,100,200,0\n");
    journal.Forget("alsa-control hw:0");
  }
  EXPECT_TRUE(FileNames(folder).empty()) << "no temporary, no journal";
}

TEST(LineJournal, TakesWhatEndedRunsLeftOnceTheOldestFirstAndLeavesRunningOnesAlone) {
  ScratchFolder folder;
  // These children have ended and been reaped, so their numbers stand for runs that are over; the
  // parent's number, used below, stands for one that still runs.
  const std::string older = "lines-" + std::to_string(EndedProcess());
  const std::string newer = "lines-" + std::to_string(EndedProcess());
  const std::string running = "lines-" + std::to_string(::getppid());
  WriteWholeFile(folder.File(older), "pulse-source mic\tuser's own\n");
  WriteWholeFile(folder.File(newer), "pulse-source mic\tthe older run's\nalsa-control hw:0\tx\n");
  WriteWholeFile(folder.File(running), "pulse-source mic\tin use\n");
  // The name is more than "lines-" and a number, so the file has to be left alone although its key
  // matches.
  WriteWholeFile(folder.File("lines-12.345.tmp"), "pulse-source mic\thalf\n");
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // Both files were written at almost the same moment; an hour between them makes it certain which
  // is the older.
  fs::last_write_time(folder.File(older), past);

  LineJournal journal(folder.Path().string());
  // Both ended runs recorded this key. The older one found the user's own value, the newer one
  // only what the older had set, so the oldest record wins and the other is dropped.
  EXPECT_EQ(journal.TakeLeft("pulse-source mic"), "user's own");
  EXPECT_EQ(journal.TakeLeft("pulse-source mic"), std::nullopt) << "once";
  EXPECT_EQ(journal.TakeLeft("alsa-control hw:0"), "x");
  EXPECT_EQ(journal.TakeLeft("alsa-control hw:1"), std::nullopt);
  // Where the parent's number sorts against "12.345" changes from run to run, so the expected
  // names are sorted as FileNames sorts them.
  std::vector<std::string> kept = {"lines-12.345.tmp", running};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(FileNames(folder), kept);
}

TEST(LineJournal, AReleasedRecordStaysOnDiskForTheMixerMadeLaterThatTakesItOver) {
  ScratchFolder folder;
  LineJournal journal(folder.Path().string());
  journal.Keep("pulse-source mic", "0 1 1000 ");
  EXPECT_EQ(journal.TakeReleased("pulse-source mic"), std::nullopt) << "not released yet";
  journal.Release("pulse-source mic");
  EXPECT_EQ(journal.TakeLeft("pulse-source mic"), std::nullopt) << "not a killed run's";
  EXPECT_EQ(journal.TakeReleased("pulse-source mic"), "0 1 1000 ");
  EXPECT_EQ(journal.TakeReleased("pulse-source mic"), std::nullopt) << "once";
  EXPECT_EQ(ReadWholeFile(OwnFile(folder)), "pulse-source mic\t0 1 1000 \n")
      << "a kill now still leaves it to the next start";
  // Taking a record over does not remove it from the file. Forget does, and the file goes with its
  // last record.
  journal.Forget("pulse-source mic");
  EXPECT_FALSE(fs::exists(OwnFile(folder)));
}

TEST(LineJournal, LivesInTheSessionsRuntimeFolder) {
  AlsaEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", "/run/user/1000");
  EXPECT_EQ(LineJournal::DefaultFolder(), "/run/user/1000/kalvinta");
  environment.Set("XDG_RUNTIME_DIR", "relative");
  // A relative path yields no folder at all, rather than one below the working directory.
  EXPECT_EQ(LineJournal::DefaultFolder(), "");
}

// A run that was killed after it set the source to full leaves the journal behind; the next
// start gives the source back what the user had.
TEST(LineJournalOnServer, TheNextStartGivesBackWhatAKilledRunSet) {
  PulseServer server;
  // This has to come before the check of Running, which is false as well when no server is
  // installed.
  if (server.Missing()) GTEST_SKIP() << server.Failure();
  ASSERT_TRUE(server.Running()) << server.Failure();
  const auto source = [&] {
    // A source that is not listed gives an empty list of volumes, so the comparisons fail instead
    // of reading an empty optional.
    return FindListedDevice(server.Pactl("list sources"), "kd_source").value_or(ListedDevice{});
  };
  // 19661 is about 30 percent of 65536, full volume; with the mute it stands for the user's own
  // setting.
  server.Pactl("set-source-volume kd_source 19661");
  server.Pactl("set-source-mute kd_source 1");

  ScratchFolder folder;
  const std::string killed = folder.File("lines-" + std::to_string(EndedProcess()));
  {
    // The mixer is given the journal's address, so the journal is declared first and destroyed
    // last.
    LineJournal journal(folder.Path().string());
    PulseMixer mixers(&journal);
    MixerDevice* line = nullptr;
    for (unsigned i = 0; i < mixers.MixerCount(); ++i) {
      if (mixers.Mixer(i)->ProductName() == PulseServer::PipeDescription) line = mixers.Mixer(i);
    }
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));
    // As the killed run's file: this run ends without giving anything back.
    fs::rename(OwnFile(folder), killed);
  }
  // The first mixer is gone and the source is still at full, so what is given back below can only
  // come from the renamed file.
  ASSERT_EQ(source().Volumes, (std::vector<long>{65536, 65536}));
  ASSERT_FALSE(source().Mute);

  LineJournal journal(folder.Path().string());
  // Making the mixer is enough to give the source back; no call on a line is needed.
  PulseMixer mixers(&journal);
  EXPECT_EQ(source().Volumes, (std::vector<long>{19661, 19661}));
  EXPECT_TRUE(source().Mute);
  EXPECT_FALSE(fs::exists(killed));
}

// Null when no mixer has the pipe source's name. The test below looks the mixer up again rather
// than keep a pointer across Refresh.
MixerDevice* LineOf(MixerBackend& mixers) {
  for (unsigned i = 0; i < mixers.MixerCount(); ++i) {
    if (mixers.Mixer(i)->ProductName() == PulseServer::PipeDescription) return mixers.Mixer(i);
  }
  return nullptr;
}

// The sound server restarts under a source in use: the mixer that comes back with the source
// leaves it as it is while in use, and gives it back what the user had when it is left.
TEST(LineJournalOnServer, ASourceBackWithItsServerIsGivenBackWhenLeftNotBefore) {
  ScratchFolder folder;
  LineJournal journal(folder.Path().string());
  // An optional, so that the test can end this server and start another while the journal and
  // mixers live on.
  std::optional<PulseServer> server(std::in_place);
  if (server->Missing()) GTEST_SKIP() << server->Failure();
  ASSERT_TRUE(server->Running()) << server->Failure();
  server->Pactl("set-source-volume kd_source 19661");
  server->Pactl("set-source-mute kd_source 1");
  PulseMixer mixers(&journal);
  ASSERT_NE(LineOf(mixers), nullptr);
  ASSERT_TRUE(LineOf(mixers)->LineVolumeSet(Recording, 0, FullVolume, FullVolume, 0));

  server.reset();
  server.emplace();
  ASSERT_TRUE(server->Running()) << server->Failure();
  const auto source = [&] {
    return FindListedDevice(server->Pactl("list sources"), "kd_source").value_or(ListedDevice{});
  };
  // Repeats on the new server what the mixer had set on the old one. It differs from the user's
  // 19661 and muted, so the checks can tell a source left alone from one given back.
  server->Pactl("set-source-volume kd_source 65536");
  server->Pactl("set-source-mute kd_source 0");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The source may take a while to come back, so Refresh is repeated for up to five seconds, and
  // runs at least once before the first look.
  do {
    mixers.Refresh();
  } while (LineOf(mixers) == nullptr && std::chrono::steady_clock::now() < limit);
  ASSERT_NE(LineOf(mixers), nullptr) << "the source did not come back with the server";
  EXPECT_EQ(source().Volumes, (std::vector<long>{65536, 65536})) << "in use, left as it is";
  EXPECT_FALSE(source().Mute);

  // The user's values were read from the first server, so the record has to outlive the mixer that
  // made it.
  LineOf(mixers)->RestoreLines();
  EXPECT_EQ(source().Volumes, (std::vector<long>{19661, 19661}));
  EXPECT_TRUE(source().Mute);
  EXPECT_FALSE(fs::exists(OwnFile(folder))) << "everything given back";
}

}  // namespace
