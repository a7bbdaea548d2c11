/*
 * Checks ALSA capture from the listing of devices, through the opening of one, to the messages
 * told on the way. The tests find their PCMs by the names in alsatest, since real sound cards may
 * be listed too and shift the indexes. Messages are collected through a sink that captures a local
 * vector by reference, so a test clears the sink once it has what it needs. StderrCapture shows
 * that nothing slipped past that sink.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/wavein/alsa/AlsaBackend.h"
#include "platform/wavein/alsa/AlsaHints.h"
#include "platform/wavein/alsa/AlsaMessages.h"
#include "platform/wavein/alsa/AlsaPcm.h"
#include "tests/unit/alsa/AlsaTestConfig.h"

using namespace wavein;
namespace {

using namespace alsatest;

// A frame is two channels of two bytes, so 4 bytes; at 44100 frames a second that makes 176400
// bytes a second.
WaveFormat Stereo16(uint32_t rate) { return {1, 2, rate, 4 * rate, 4, 16, 0}; }

std::vector<std::string> Names(AlsaBackend& backend) {
  std::vector<std::string> names;
  for (unsigned i = 0; i < backend.DeviceCount(); ++i) {
    const auto name = backend.DeviceName(i);
    EXPECT_TRUE(name) << "index " << i << " within the count";
    // An empty name stands in for a missing one, so the walk goes on and the list keeps one entry
    // per index.
    names.push_back(name.value_or(""));
  }
  return names;
}

TEST(AlsaBackend, ListsDefaultThenTheHintedPcmsThatCaptureByTheirDescription) {
  std::vector<std::string> lines;
  // Set before the backend is made, because its constructor does the listing and the lines about
  // devices left out come from there.
  SetAlsaMessageSink([&](const std::string& line) { lines.push_back(line); });
  AlsaBackend backend;
  SetAlsaMessageSink({});
  const std::vector<std::string> names = Names(backend);
  // Indexes run from 0, so the count itself is the first one past the end.
  EXPECT_EQ(backend.DeviceName(backend.DeviceCount()), std::nullopt);

  // Sound cards, if this machine has any, come before; the stock hints come between.
  const auto defaultAt = std::find(names.begin(), names.end(), "default");
  ASSERT_NE(defaultAt, names.end());
  std::vector<std::string> ours;
  // The copy starts at "default", so a fixture listed before it would be missing from ours; the
  // comparison below thus checks place and order as well as presence.
  std::copy_if(defaultAt, names.end(), std::back_inserter(ours),
               [](const std::string& name) { return name.starts_with("Kalvinta"); });
  const std::vector<std::string> expected = {CountingName,  FeedName,    Only44100Name,
                                             Only48000Name, FailingName, SilentName,
                                             StaleName};
  EXPECT_EQ(ours, expected)
      << "playback only, undescribed, a second of a name, the sound server's plugins and those "
         "that do not open left out";

  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& name) { return name.starts_with("Discard all"); }),
            0)
      << "the null device captures nothing";
  std::vector<std::string> sorted = names;
  // Sorting puts equal names side by side, where adjacent_find sees them.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "names unique";

  // One line for each left out, with ALSA's reason; the sound server's plugins are not even
  // opened.
  const auto count = [&](const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  };
  EXPECT_EQ(count("Capture device Kalvinta missing fixture (kalvinta_missing) left out: "
                  "No such file or directory"),
            1);
  EXPECT_EQ(count("Capture device Kalvinta plays only (kalvinta_playonly) left out: "
                  "Invalid argument"),
            1);
  // The two counts above would not notice a further fixture being reported; the total of 2 does.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("left out") != std::string::npos &&
                                   line.find("Kalvinta") != std::string::npos;
                          }),
            2);
}

TEST(AlsaHintCard, IsTheCardArgumentOfTheHintedName) {
  // The argument may stand anywhere after the colon. No argument and an empty one both give
  // nothing, and SLAVECARD= must not match although it ends in CARD=.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"front:CARD=PCH,DEV=0", "hw:CARD=PCH"},
      {"dsnoop:DEV=0,CARD=USB", "hw:CARD=USB"},
      {"sysdefault:CARD=1", "hw:CARD=1"},
      {"kalvinta_counting", std::nullopt},
      {"surround40:CARD=,DEV=0", std::nullopt},
      {"plug:SLAVECARD=PCH", std::nullopt},
  };
  for (const auto& [pcmName, card] : cases) EXPECT_EQ(AlsaHintCard(pcmName), card) << pcmName;
}

TEST(AlsaBackend, KeepsItsListUntilRefreshed) {
  AlsaBackend backend;
  const std::vector<std::string> before = Names(backend);
  backend.Refresh();
  EXPECT_EQ(Names(backend), before);
}

TEST(AlsaBackend, RefusesWhatItCannotOpen) {
  AlsaBackend backend;
  // Looked up by name, as the number depends on what else this machine lists.
  const unsigned counting = DeviceIndex(backend, CountingName).value();
  // Starts from a format that is right and changes one field, so that a refusal can only come from
  // that field.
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
  // The wrong frame size is 2 where two channels of 16 bits need 4. The index past the end goes
  // with a good format, so BadDevice cannot be owed to the format.
  const Case cases[] = {
      {"past the end", backend.DeviceCount(), Stereo16(44100), WaveInResult::BadDevice},
      {"not PCM", counting, with([](WaveFormat& f) { f.formatTag = 3; }), WaveInResult::BadFormat},
      {"8 bits", counting, with([](WaveFormat& f) { f.bitsPerSample = 8; }),
       WaveInResult::BadFormat},
      {"no channels", counting, with([](WaveFormat& f) { f.channels = 0; }),
       WaveInResult::BadFormat},
      {"frames of the wrong size", counting, with([](WaveFormat& f) { f.blockAlign = 2; }),
       WaveInResult::BadFormat},
      {"no rate", counting, Stereo16(0), WaveInResult::BadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<WaveInDevice> device;
    EXPECT_EQ(backend.Open(c.index, c.format, {}, device), c.expected);
    // A refused open must leave the caller's pointer empty as well as return the error.
    EXPECT_EQ(device, nullptr);
  }
}

// Everything written to stderr while it lives.
class StderrCapture {
 public:
  // Works on descriptor 2 itself, so it also catches C libraries that write there without the
  // stderr stream. The flush comes before the switch, so that text buffered earlier still goes to
  // the old stderr.
  StderrCapture() : file_(std::tmpfile()), saved_(dup(2)) {
    std::fflush(stderr);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    Restore();
    std::fclose(file_);
  }
  // Ends the capture: stderr is put back first, and what is written later is not in the text.
  std::string Text() {
    Restore();
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  void Restore() {
    // Text and the destructor both come here; -1 marks that the first has done the work, so the
    // saved descriptor is not closed twice.
    if (saved_ < 0) return;
    // Pushes out buffered text while descriptor 2 still leads to the file, or it would be lost to
    // the capture.
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  int saved_;
};

// Opened directly: the listing would open the stock JACK plugin too, whose library writes to
// stderr itself, past ALSA.
TEST(AlsaBackend, RoutesAlsaMessagesToTheSinkInsteadOfStderr) {
  std::vector<std::string> lines;
  StderrCapture stderrText;
  // The same failing open is run three times: before a sink is set, while it is set and after it
  // is cleared. Only the middle one may add lines.
  const auto openMissing = [] {
    AlsaPcm pcm;
    return OpenAlsaPcm("kalvinta_missing", 2, 44100, pcm);
  };

  ASSERT_EQ(openMissing(), WaveInResult::BadDevice);
  EXPECT_TRUE(lines.empty());
  SetAlsaMessageSink([&](const std::string& line) { lines.push_back(line); });
  ASSERT_EQ(openMissing(), WaveInResult::BadDevice);
  // Kept to compare with after the third open, which must not add to it.
  const size_t routed = lines.size();
  SetAlsaMessageSink({});
  ASSERT_EQ(openMissing(), WaveInResult::BadDevice);
  EXPECT_EQ(lines.size(), routed);

  // Looks for a part of a line, since the rest of ALSA's own wording is not fixed here.
  const auto mentions = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(mentions("ALSA lib pcm_file.c")) << "ALSA's own complaint";
  EXPECT_TRUE(mentions("missing.raw"));
  EXPECT_TRUE(mentions("Capture device kalvinta_missing: cannot open: No such file or directory"))
      << "and the backend's, with ALSA's reason";
  // Read last, because reading ends the capture; it covers all three opens.
  EXPECT_EQ(stderrText.Text(), "") << "dropped before the sink was set and after it was cleared";
}

// The stock configuration's plugins are probed too; the JACK library that ALSA's JACK plugin
// brings tells stderr that no JACK server runs, unless its messages are taken as ALSA's are.
TEST(AlsaBackend, ListingTheStockPluginsWritesNothingOnStderr) {
  std::vector<std::string> lines;
  SetAlsaMessageSink([&](const std::string& line) { lines.push_back(line); });
  // In place before the backend is made, as the plugins are probed during its construction.
  StderrCapture stderrText;
  AlsaBackend backend;
  SetAlsaMessageSink({});
  EXPECT_EQ(stderrText.Text(), "");
}

TEST(AlsaMessages, ARepeatedLineIsPassedOnOnceWithItsCount) {
  std::vector<std::string> lines;
  SetAlsaMessageSink([&](const std::string& line) { lines.push_back(line); });
  // The first of the five is passed on at once and the other four are only counted; the count is
  // told when a different line arrives, so it comes before "recovered".
  for (int i = 0; i < 5; ++i) ReportAlsaMessage("overrun");
  ReportAlsaMessage("recovered");
  for (int i = 0; i < 3; ++i) ReportAlsaMessage("gone");
  SetAlsaMessageSink({});  // the repeats not yet told go to the sink being replaced
  const std::vector<std::string> expected = {"overrun", "overrun (repeated 4 times)",
                                             "recovered", "gone", "gone (repeated 2 times)"};
  EXPECT_EQ(lines, expected);
}

// What the user reads when an input does not open: the likely matter and what to do, after
// ALSA's error number; one it has no words of its own for gets ALSA's.
TEST(AlsaMessages, AnInputThatDoesNotOpenIsSaidAfterTheErrorNumber) {
  const std::string busy =
      "The input \"Card\" is in use by another program: close that program, or choose another "
      "input";
  const std::string gone =
      "The input \"Card\" is not there: plug it in again, or choose another input";
  const std::string forbidden =
      "The input \"Card\" may not be opened by this user: ask for the rights to the sound "
      "devices (the audio group), or choose another input";
  // The numbers are negative, as ALSA returns them. Several share one text, because the user's
  // remedy is the same.
  const struct {
    int err;
    std::string told;
  } cases[] = {
      {-EBUSY, busy},
      {-EAGAIN, busy},
      {-ENOENT, gone},
      {-ENODEV, gone},
      {-ENXIO, gone},
      {-EACCES, forbidden},
      {-EPERM, forbidden},
      {-ECONNREFUSED,
       "The input \"Card\" goes through the sound server, which is not running: start it, or "
       "choose another input"},
      {-EIO,
       "The input \"Card\" does not open (Input/output error): plug it in again or close the "
       "program that uses it, or choose another input"},
  };
  for (const auto& c : cases) {
    // Names the error number on failure, as the text alone would not tell -EBUSY from -EAGAIN.
    SCOPED_TRACE(c.err);
    EXPECT_EQ(AlsaOpenFailureText("Card", c.err), c.told);
  }
}

}  // namespace
