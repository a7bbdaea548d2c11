/*
 * Checks sampled recordings, which write the readouts as a line of text at each timer tick. A test
 * defines the recording through the dialog, clicks Saving, feeds a square wave so that the
 * readouts hold known values, then calls the timer's handler by hand instead of waiting. The file
 * is read back and compared with the status line and with the state of the panel, timer and
 * capture. Tests that loop over cases open a new window for each, which also removes the previous
 * file.
 */
#include <filesystem>

#include "tests/gui/app/RecordingFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using audio::FramesPerBuffer;
using Kind = ScriptedPrompts::Kind;

// Item indexes that Define selects in the dialog's TimeMeasure group, not durations.
constexpr int Seconds = 0;
constexpr int Minutes = 1;
constexpr int QuarterSecond = 0;  // SamplingPeriod entries
constexpr int HalfSecond = 1;
constexpr int FifteenSeconds = 3;

// A square wave of +-8000 counts on both channels: each readout shows "0.050V ".
std::vector<int16_t> Square() {
  std::vector<int16_t> frames(2 * FramesPerBuffer);
  // The samples interleave both channels, so 100 of them are 50 frames and the two channels get
  // the same level in each frame.
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = (i / 100) % 2 == 0 ? -8000 : 8000;
  return frames;
}

class RecordingCsvTest : public RecordingFixture {
 protected:
  void StartSampled(const std::string& captureTime, int timeMeasure, int period) {
    Define(record::TDataCapture::Sampled, captureTime, timeMeasure, period);
    window->Saving->click();
    // The readouts need a measured buffer before the first tick, as a line copies what they show
    // at that moment.
    Feed(Square());
  }

  void Ticks(int count) {
    for (int i = 0; i < count; ++i) window->MyTimerTimer();
  }

  // The file's lines, each of which must end with carriage return and line feed.
  std::vector<std::string> Lines() const {
    const std::string text = Recorded();
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
      lines.push_back(text.substr(begin, end - begin));
    }
    // After the loop, begin is just past the last line end, so any unterminated text leaves it
    // short of the size. An empty file passes with no lines.
    EXPECT_EQ(begin, text.size()) << "the last line has no line end";
    return lines;
  }
};

TEST_F(RecordingCsvTest, ARecordingWritesItsPlannedLinesAndEnds) {
  const struct Case {
    const char* captureTime;
    int timeMeasure, period, intervalMs;
    std::size_t lines;
    // One minute at 250 ms gives 60 / 0.25 = 240 lines, stamped 0.25 to 60. In 20 s one period of
    // 15 s fits, as a second line would fall at 30 s.
    const char *firstTime, *lastTime;
  } cases[] = {
      {"1", Minutes, QuarterSecond, 250, 240, "0.25", "60"},
      {"1", Seconds, HalfSecond, 500, 2, "0.5", "1"},
      {"20", Seconds, FifteenSeconds, 15000, 1, "15", "15"},
      {"10", Seconds, FifteenSeconds, 15000, 1, "15", "15"},  // shorter than one period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ASSERT_TRUE(StartWindow('.'));
    StartSampled(c.captureTime, c.timeMeasure, c.period);
    const std::string planned = std::to_string(c.lines);
    // The buffer already fed adds no line; the count moves with the ticks.
    EXPECT_EQ(Status(), "Saved samples: 0/" + planned);
    EXPECT_EQ(window->MyTimer->interval(), c.intervalMs);
    EXPECT_TRUE(window->Session().Engine().CaptureRunning());
    ExpectRecording();

    Ticks(int(c.lines) - 1);
    ExpectRecording();
    Ticks(2);  // the last, and one after the end that writes nothing

    EXPECT_EQ(Status(), "Saved samples: " + planned + "/" + planned);
    ExpectIdle();
    EXPECT_FALSE(window->Session().Engine().CaptureRunning());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1 + c.lines);
    EXPECT_EQ(lines.front(), "time;A;B;");
    EXPECT_EQ(lines[1], std::string(c.firstTime) + ";0.050V;0.050V");
    EXPECT_EQ(lines.back(), std::string(c.lastTime) + ";0.050V;0.050V");
    EXPECT_TRUE(prompts.Calls().empty());
  }
}

TEST_F(RecordingCsvTest, ALineHoldsTheReadoutsAsShown) {
  const struct Case {
    char separator;
    bool channelB;
    const char* line;
  } cases[] = {
      {',', true, "0,25;0,050V;0,050V"},
      {'.', false, "0.25;0.050V;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(StartWindow(c.separator));
    StartSampled("1", Minutes, QuarterSecond);
    if (!c.channelB) window->ChB->click();
    // The readouts follow the switched-off channel with this buffer. Their padding blanks don't
    // reach the file, so B's field is empty after the separator.
    Feed(Square());
    Ticks(1);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.line);
  }
}

TEST_F(RecordingCsvTest, StoppedEarlyTheFileHoldsEveryLineShownAsSaved) {
  enum class End { Saving, WindowClosed };
  const struct Case {
    int ticks;
    End end;
  } cases[] = {{10, End::Saving}, {3, End::WindowClosed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    ASSERT_TRUE(StartWindow('.'));
    StartSampled("1", Minutes, QuarterSecond);
    Ticks(c.ticks);
    if (c.end == End::Saving) window->Saving->click();
    if (c.end == End::WindowClosed) window->close();

    const std::string saved = std::to_string(c.ticks);
    EXPECT_EQ(Status(), "Saved samples: " + saved + "/240");  // kept after the stop
    EXPECT_EQ(Lines().size(), 1u + c.ticks);
    ExpectIdle();
    EXPECT_FALSE(window->Session().Engine().CaptureRunning());
    EXPECT_EQ(quitStatus, c.end == End::WindowClosed ? std::optional(0) : std::nullopt);
    // The fixture's status outlives the window, so a value left here would carry over into the
    // next case.
    quitStatus.reset();
  }
}

TEST_F(RecordingCsvTest, AFailedWriteEndsTheRecordingWithTheLinesSavedBefore) {
  StartSampled("1", Minutes, QuarterSecond);
  Ticks(2);
  {
    // With the limit at the present size, the third line can't be added. The block ends before the
    // file is read back.
    FileSizeLimit limit(std::filesystem::file_size(File()));
    Ticks(1);
  }
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].kind, Kind::Error);
  EXPECT_EQ(prompts.Calls()[0].text, "Disk full");
  EXPECT_EQ(Status(), "Saved samples: 2/240");
  // The header and the two lines saved before the failure.
  EXPECT_EQ(Lines().size(), 3u);
  ExpectIdle();
  EXPECT_FALSE(window->Session().Engine().CaptureRunning());
}

}  // namespace
