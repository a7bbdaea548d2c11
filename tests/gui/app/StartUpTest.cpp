#include <QComboBox>

#include "platform/ui/SpeedButton.h"
#include "tests/gui/app/SoundMeterFixture.h"
#include "tests/support/FullDevice.h"
#include "tests/support/UnusualFiles.h"

namespace {

using StartUpTest = SoundMeterFixture;
using Kind = ScriptedPrompts::Kind;

// Compared as a whole, the blank before the line break included.
const char* const NotSet =
    "Device Name or LineIn name was not set! \nEdit, please, Kalvinta.ini file first...";

TEST_F(StartUpTest, MissingOrUnknownNamesStopBeforeAnyDeviceIsOpened) {
  const std::optional<std::string> files[] = {
      std::nullopt,
      std::string("[Devices]\nDevice Name=Signal generator\n"),
      std::string("[Devices]\nDevice Name=Unknown\nLineIn Name=Line In\n"),
      std::string("[Program]\nDebug=1\n[Devices]\nLineIn Name=Unknown\nDevice Name=Card\n"),
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.value_or("no file"));
    std::filesystem::remove(folder / "Kalvinta.ini");
    if (file) WriteSettings(*file);
    prompts = ScriptedPrompts();
    backend = nullptr;
    EXPECT_FALSE(Start());
    EXPECT_NE(window->ExitStatus(), 0);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].kind, Kind::Message);
    EXPECT_EQ(prompts.Calls()[0].text, NotSet);
    EXPECT_EQ(backend, nullptr);
  }
}

// A settings file that is no regular file of at most 1 MiB is not read at all (a FIFO would
// hold the start for ever, a device would never end): start-up stops as without settings. The
// oversized file names a device in its first lines, so reading it would have started.
TEST_F(StartUpTest, ASettingsFileThatIsNoRegularFileStopsAsWithoutSettings) {
  const std::filesystem::path specials = folder / "specials";
  std::filesystem::create_directory(specials);
  for (const UnusualFile& special : MakeUnusualFiles(specials, true)) {
    SCOPED_TRACE(special.kind);
    std::filesystem::remove(folder / "Kalvinta.ini");
    std::filesystem::create_symlink(special.path, folder / "Kalvinta.ini");
    const std::string before = Describe(special.path);
    prompts = ScriptedPrompts();
    backend = nullptr;
    EXPECT_FALSE(Start());
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].text, NotSet);
    EXPECT_EQ(backend, nullptr);
    EXPECT_EQ(Describe(special.path), before);
  }
}

TEST_F(StartUpTest, AnEmptyDeviceNameIsNotUnknown) {
  WriteSettings("[Devices]\nDevice Name=\nLineIn Name=Line In\n");
  ASSERT_TRUE(Start());
  // No device bears the empty name: the first one is taken.
  EXPECT_EQ(window->Session().Engine().SelectedDevice(), 0u);
  EXPECT_EQ(window->Config().DeviceName, "Card");
}

TEST_F(StartUpTest, TheNamedDeviceIsOpenedStoppedWithTwoBuffers) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  // Its line input at full volume, heard.
  const mixer::LineVolume line = mixers->At(1).Volume(mixer::Recording, 0);
  EXPECT_EQ(line.Left, mixer::FullVolume);
  EXPECT_EQ(line.Right, mixer::FullVolume);
  EXPECT_EQ(line.Mute, 0);
  EXPECT_EQ(window->Session().Engine().SelectedDevice(), 1u);
  EXPECT_EQ(window->WaveInDevices->currentText(), "Signal generator");
  EXPECT_EQ(window->WaveInDevices->count(), 2);
  ASSERT_NE(backend->LastDevice(), nullptr);
  EXPECT_EQ(Device().Index(), 1u);
  EXPECT_FALSE(Device().Started());
  EXPECT_EQ(Device().Queued().size(), 2u);
  EXPECT_EQ(Device().Format().samplesPerSec, 44100u);
  EXPECT_FALSE(window->Session().Engine().CaptureRunning());
}

// The start-up block line for line; what the sound libraries say meanwhile (a line of their
// own wording may end in LF, or hold several) follows it, each line ended in CR LF.
TEST_F(StartUpTest, TheDebugLogHoldsTheStartUpLinesWithCrLf) {
  WriteSettings(std::string(Minimal) + "[Program]\nDebug=1\n");
  planFailure = [this](ScriptedBackend&) {
    librarySink("ALSA lib pcm.c:2722:(snd_pcm_open_noupdate) Unknown PCM cards.pcm.rear\n");
    librarySink("JACK: Cannot connect to server socket\nJACK: server is not running\r\n");
  };
  ASSERT_TRUE(Start());
  window.reset();  // the log is complete once flushed at the end of start-up
  const std::string eq63(63, '='), eq59(59, '='), eq28(28, '='), eq22(22, '=');
  const std::string expected =
      "Kalvinta.ini file was read.\r\n" + (folder / "Kalvinta.ini").string() + "\r\n"
      "WaveInGetNumDevs = 2\r\n\r\n" + eq63 + "\r\n"
      "NoOfInputs = 2\r\n"
      "WaveInName[0] = [Card]\r\n"
      "WaveInName[1] = [Signal generator]\r\n"
      "SelectedDevice = [1]\r\n"
      "SelectedDevice = [1]\r\n"
      "New SBName = Signal generator\r\n"
      "MixerName[0] = [Card]\r\n"
      "MixerName[1] = [Signal generator]\r\n"
      "CurrentMixer = [1]\r\n" + eq63 + "\r\n\r\n"
      "Recording = 1\r\n"
      "All mixer connections:\r\n" + eq22 + "\r\n"
      "Mixer.Destinations[Recording].Connections[0].Data.szName = Line In\r\n"
      "Mixer.Destinations[Recording].Connections[1].Data.szName = Microphone\r\n"
      "Mixer.Destinations[Recording].Connections[2].Data.szName = CD\r\n" + eq59 + "\r\n"
      "LineIn      = 0\r\n"
      "LineIn name = Line In\r\n" + eq28 + "\r\n"
      "WaveInName = [Signal generator]/MixerName = [Signal generator]\r\n"
      "IsCalibrated = TRUE\r\n"
      "Going to start OpenViaCallBack(SoundMeter)....\r\n"
      "Done OpenViaCallBack(SoundMeter)....\r\n"
      "FormCreate section completed...\r\n" + eq59 + "\r\n\r\n"
      "ALSA lib pcm.c:2722:(snd_pcm_open_noupdate) Unknown PCM cards.pcm.rear\r\n"
      "JACK: Cannot connect to server socket\r\n"
      "JACK: server is not running\r\n";
  EXPECT_EQ(LogText(), expected);
}

TEST_F(StartUpTest, WithoutDebugNoLogIsCreatedEvenOnAFatalFailure) {
  WriteSettings(Minimal);
  planFailure = [](ScriptedBackend& b) { b.FailCall(ScriptedCall::Open, 1); };
  EXPECT_FALSE(Start());
  EXPECT_FALSE(std::filesystem::exists(folder / "log.txt"));
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text, "Problem with WaveInOpen! Application will terminate.");
}

TEST_F(StartUpTest, AFatalFailureInTheCycleShowsTheBoxThenLogsThenQuits) {
  WriteSettings(std::string(Minimal) + "[Program]\nDebug=1\n");
  ASSERT_TRUE(Start());
  window->StartStopClick();
  backend->FailCall(ScriptedCall::AddBuffer, 1);
  const std::vector<int16_t> frames(2 * audio::FramesPerBuffer, 5);
  ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
  Pump();
  EXPECT_EQ(quitStatus, 1);
  EXPECT_TRUE(window->Ended());
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text,
            "Problem with WaveInAddBuffer(4). Application will terminate.");
  // The log is closed by the failure: its last line is the failure's.
  const std::string log = LogText();
  const std::string last = "Problem with WaveInAddBuffer(4), program terminated.\r\n";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
  // Nothing runs after the end, whatever arrives.
  const long consumed = window->Session().BuffersConsumed();
  window->StartStopClick();
  Pump();
  EXPECT_EQ(window->Session().BuffersConsumed(), consumed);
}

TEST_F(StartUpTest, AnUncreatableLogIsReportedAndStartUpGoesOn) {
  WriteSettings(std::string(Minimal) + "[Program]\nDebug=1\n");
  logPath = (folder / "no-such-folder" / "log.txt").string();
  ASSERT_TRUE(Start());
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].kind, Kind::Error);
  EXPECT_TRUE(prompts.Calls()[0].text.startsWith("Unable to create log.txt: "));
  EXPECT_TRUE(window->Session().Engine().IsOpen());
}

TEST_F(StartUpTest, ALogThatCannotBeWrittenIsReportedOnceAndStartUpGoesOn) {
  WriteSettings(std::string(Minimal) + "[Program]\nDebug=1\n");
  logPath = FullDevice(folder);  // every flush fails: no space left on the device
  if (logPath.empty()) GTEST_SKIP() << "no device that is always full";
  ASSERT_TRUE(Start());
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].kind, Kind::Error);
  EXPECT_TRUE(prompts.Calls()[0].text.startsWith("Unable to write to log.txt: "));
  EXPECT_TRUE(window->Session().Engine().IsOpen());
}

}  // namespace
