#include <QFrame>
#include <QPushButton>
#include <QStatusBar>

#include "app/ReadoutLabel.h"
#include "app/ScopeImage.h"
#include "tests/gui/app/RecordingFixture.h"
#include "tests/support/Soxi.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using audio::BufferBytes;
using audio::FramesPerBuffer;
using Kind = ScriptedPrompts::Kind;

constexpr uint32_t HeaderBytes = 44;
constexpr uint32_t OneSecond = 4 * 44100;

uint32_t U32At(const std::string& bytes, std::size_t offset) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
  return value;
}

// Frames whose samples tell which buffer and which position they come from.
std::vector<int16_t> Numbered(int number) {
  std::vector<int16_t> frames(2 * FramesPerBuffer);
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = int16_t(number * 1000 + int(i));
  return frames;
}

std::string Bytes(const std::vector<int16_t>& frames) {
  return std::string(reinterpret_cast<const char*>(frames.data()), BufferBytes);
}

class RecordingWavTest : public RecordingFixture {
 protected:
  void StartContinual(const std::string& captureTime) {
    Define(record::TDataCapture::Continual, captureTime);
    prompts.QueueConfirm(true);
    window->Saving->click();
  }

  // The file is a 44100 Hz stereo WAV whose header states exactly the data it holds.
  void ExpectTrueWav(uint32_t dataBytes) {
    const std::string bytes = Recorded();
    ASSERT_EQ(bytes.size(), HeaderBytes + dataBytes);
    EXPECT_EQ(U32At(bytes, 4), 36 + dataBytes);
    EXPECT_EQ(U32At(bytes, 40), dataBytes);
    EXPECT_EQ(Soxi("-r", File()), "44100");
    EXPECT_EQ(Soxi("-c", File()), "2");
    EXPECT_EQ(Soxi("-b", File()), "16");
    EXPECT_EQ(Soxi("-s", File()), std::to_string(dataBytes / 4));
  }

  void ExpectTimeBaseEnabled(bool enabled) {
    for (ui::SpeedButton* button : {window->T44k1, window->T16k, window->T6k, window->T2k}) {
      EXPECT_EQ(button->isEnabled(), enabled);
    }
  }
};

// The recording ends with its last planned frame, not on the clock: the timer is only the
// deadline of an input that delivers too little, with time for the frames on their way.
TEST_F(RecordingWavTest, OneSecondHoldsTheBuffersByteForByteCutAtThePlannedSize) {
  StartContinual("1");
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].kind, Kind::Confirm);
  EXPECT_EQ(prompts.Calls()[0].text, "The size of the WAV file will be 172kB. Proceed?");
  EXPECT_TRUE(window->Session().Engine().CaptureRunning());  // started by the recording
  ExpectRecording();
  // 1 s, the ring's two seconds and one buffer of 93 ms.
  EXPECT_EQ(window->MyTimer->interval(), 1000 + 2000 + 93);
  ExpectTimeBaseEnabled(false);
  EXPECT_EQ(Status(), "Recording 0 s of 1 s, 0 kB");

  std::string captured;
  for (int number = 0; number < 11; ++number) {  // the eleventh holds the last planned frame
    EXPECT_TRUE(window->Saving->Down());
    Feed(Numbered(number));
    captured += Bytes(Numbered(number));
    if (number == 5) {
      EXPECT_EQ(Status(), "Recording 0 s of 1 s, 96 kB");
    }
  }
  Pump();  // the capture stops once the pass that ended the recording is over

  ExpectTrueWav(OneSecond);
  EXPECT_EQ(Recorded().substr(HeaderBytes), captured.substr(0, OneSecond));
  ExpectIdle();
  ExpectTimeBaseEnabled(true);
  EXPECT_FALSE(window->Session().Engine().CaptureRunning());
  EXPECT_EQ(Status(), "Saved 44100 frames");
  EXPECT_EQ(prompts.Calls().size(), 1u);
}

// At 2000 Hz one buffer spans 2.048 s, longer than a 1 s recording: the timer waits for it, the
// ring's two seconds and the buffer, and the recording ends with the 2000 frames it holds. An
// input that sends nothing by then leaves an empty take, and the status line says so.
TEST_F(RecordingWavTest, AtTheSlowestTimeBaseTheTimerWaitsForTheFirstBuffer) {
  for (const bool delivered : {true, false}) {
    SCOPED_TRACE(delivered);
    ASSERT_TRUE(StartWindow('.'));
    window->T2k->click();
    StartContinual("1");
    EXPECT_EQ(window->MyTimer->interval(), 1000 + 2000 + 2048);
    if (delivered) {
      Feed(Numbered(0));
      Pump();
    } else {
      window->MyTimerTimer();
    }
    ExpectIdle();
    EXPECT_FALSE(window->Session().Engine().CaptureRunning());
    EXPECT_EQ(Soxi("-r", File()), "2000");
    EXPECT_EQ(Soxi("-s", File()), delivered ? "2000" : "0");
    EXPECT_EQ(Status(), delivered ? "Saved 2000 frames"
                                  : "Saved 0 frames, ended 1.0 s short: the input delivered too "
                                    "little");
  }
}

// Whatever way a recording ends, its header states the data the file holds.
TEST_F(RecordingWavTest, TheHeaderStatesTheDataOnEveryEnd) {
  enum class End { Tick, Saving, WindowClosed, CloseButton };
  const struct Case {
    const char* captureTime;
    int buffers;
    End end;
    uint32_t dataBytes;
  } cases[] = {
      {"10", 3, End::Saving, 3 * BufferBytes},
      {"10", 0, End::Tick, 0},  // the time is over before the first buffer
      {"10", 2, End::WindowClosed, 2 * BufferBytes},
      {"10", 1, End::CloseButton, BufferBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataBytes);
    ASSERT_TRUE(StartWindow('.'));
    StartContinual(c.captureTime);
    for (int number = 0; number < c.buffers; ++number) Feed(Numbered(number));
    switch (c.end) {
      case End::Tick: window->MyTimerTimer(); break;
      case End::Saving: window->Saving->click(); break;
      case End::WindowClosed: window->close(); break;
      case End::CloseButton: window->Close->click(); break;
    }
    ExpectTrueWav(c.dataBytes);
    ExpectIdle();
    const bool programEnded = c.end == End::WindowClosed || c.end == End::CloseButton;
    EXPECT_EQ(quitStatus, programEnded ? std::optional(0) : std::nullopt);
    EXPECT_FALSE(window->Session().Engine().CaptureRunning());
    quitStatus.reset();
  }
}

TEST_F(RecordingWavTest, CancelSavesNothingAndSwitchesTheCaptureOnce) {
  for (const bool runningBefore : {true, false}) {
    SCOPED_TRACE(runningBefore);
    ASSERT_TRUE(StartWindow('.'));
    if (runningBefore) window->StartStopClick();
    Define(record::TDataCapture::Continual, "1");
    window->Saving->click();  // no answer queued: Cancel
    ASSERT_EQ(prompts.Calls().size(), 2u);
    EXPECT_EQ(prompts.Calls()[1].kind, Kind::Message);
    EXPECT_EQ(prompts.Calls()[1].text, "O.K. Data will not be saved.");
    EXPECT_FALSE(std::filesystem::exists(File()));
    ExpectIdle();
    EXPECT_FALSE(window->Session().Engine().CaptureRunning());
    prompts = ScriptedPrompts();
  }
}

TEST_F(RecordingWavTest, AStartThatCannotRecordLeavesTheCaptureRunning) {
  const std::string plainFile = (folder / "plain").string();
  std::ofstream(plainFile) << "";
  const struct Case {
    int recordType;
    std::string captureTime;
    int timeMeasure;
    std::string name;
    bool asked;  // the size question comes first, and is answered OK
    std::string message;
  } cases[] = {
      {record::TDataCapture::Continual, "406", 1, File(), false, "Integer overflow"},
      {record::TDataCapture::Continual, "9999", 1, File(), false, "Integer overflow"},
      {record::TDataCapture::Continual, "1", 0, (folder / "no" / "x.wav").string(), true,
       "File not found"},
      {record::TDataCapture::Continual, "1", 0, plainFile + "/x.wav", true, "Invalid filename"},
      {record::TDataCapture::Sampled, "1", 0, (folder / "no" / "x.csv").string(), false,
       "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captureTime + " " + c.name);
    ASSERT_TRUE(StartWindow('.'));
    Define(c.recordType, c.captureTime, c.timeMeasure);
    window->DataCapture->NameOfFile->setText(QString::fromStdString(c.name));
    if (c.asked) prompts.QueueConfirm(true);
    window->Saving->click();
    ASSERT_EQ(prompts.Calls().size(), c.asked ? 2u : 1u);
    EXPECT_EQ(prompts.Calls().back().kind, Kind::Error);
    EXPECT_EQ(prompts.Calls().back().text, QString::fromStdString(c.message));
    EXPECT_FALSE(std::filesystem::exists(File()));
    ExpectIdle();
    EXPECT_TRUE(window->Session().Engine().CaptureRunning());
    prompts = ScriptedPrompts();
  }
}

// The box comes after the pass, once the buffer is back with the device: a pass run by the
// box's event loop must not take the same buffer again.
TEST_F(RecordingWavTest, AFailedAppendEndsTheRecordingWithWhatReachedTheFile) {
  StartContinual("10");
  Feed(Numbered(0));
  std::size_t queuedAtTheBox = 0;
  prompts.SetWhileOpen([&](const ScriptedPrompts::Call& call) {
    if (call.kind == Kind::Error) queuedAtTheBox = Device().Queued().size();
  });
  {
    FileSizeLimit limit(HeaderBytes + BufferBytes + 1000);
    Feed(Numbered(1));
  }
  Pump();
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_EQ(prompts.Calls()[1].kind, Kind::Error);
  EXPECT_EQ(prompts.Calls()[1].text, "Disk full");
  EXPECT_EQ(queuedAtTheBox, 2u);
  ExpectTrueWav(BufferBytes + 1000);
  ExpectIdle();
  ExpectTimeBaseEnabled(true);
  EXPECT_FALSE(window->Session().Engine().CaptureRunning());
}

// A stop during a recording hands back the buffer being filled: its frames go on in the file
// with nothing added, but its unfilled rest is no signal, so the readouts, the lamp and the
// picture keep those of the last whole buffer.
TEST_F(RecordingWavTest, APartFilledBufferIsRecordedButNotMeasured) {
  StartContinual("10");
  Feed(Numbered(0));
  auto shown = [this] {
    return std::vector<QString>{window->DisplayL->text(), window->LFrequency->text(),
                                window->DisplayR->text(), window->RFrequency->text()};
  };
  const std::vector<QString> readouts = shown();
  const QImage picture = window->Oscilloscope->Picture().Image().copy();
  const bool lamp = window->Synchronized->isEnabled();

  const std::vector<int16_t> part = Numbered(7);
  ASSERT_EQ(Device().PartialFill(part.data(), 1000), 1000u);
  window->StartStop->click();  // the stop hands the part back
  Pump();
  EXPECT_EQ(shown(), readouts);
  EXPECT_EQ(window->Oscilloscope->Picture().Image(), picture);
  EXPECT_EQ(window->Synchronized->isEnabled(), lamp);
  EXPECT_EQ(window->Session().BuffersConsumed(), 2);

  window->StartStop->click();
  Feed(Numbered(1));
  EXPECT_NE(shown(), readouts) << "a whole buffer is measured again";
  window->Saving->click();
  ExpectTrueWav(2 * BufferBytes + 4000);
  EXPECT_EQ(Recorded().substr(HeaderBytes),
            Bytes(Numbered(0)) + Bytes(part).substr(0, 4000) + Bytes(Numbered(1)));
}

}  // namespace

namespace {

TEST_F(RecordingWavTest, ADeviceThatStopsWorkingEndsTheRecordingWithAllItHad) {
  StartContinual("10");
  Feed(Numbered(0));
  Feed(Numbered(1));
  const std::vector<int16_t> part = Numbered(2);
  ASSERT_EQ(Device().PartialFill(part.data(), 100), 100u);
  Device().Fail("Input/output error");
  Pump();
  // The buffer being filled comes back with the stop, and its frames are kept.
  ExpectTrueWav(2 * BufferBytes + 400);
  EXPECT_EQ(Recorded().substr(HeaderBytes),
            Bytes(Numbered(0)) + Bytes(Numbered(1)) + Bytes(part).substr(0, 400));
  ExpectIdle();
  EXPECT_FALSE(window->Session().Engine().CaptureRunning());
  EXPECT_EQ(prompts.Calls().back().text,
            "The input device stopped working: Input/output error\n"
            "Press Start to try it again, or choose another input.");
}

}  // namespace
