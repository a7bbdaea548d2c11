/*
 * Checks the CSV recording from the text of one line up to the file on disk. Record plays the part
 * of the sampling ticks: it opens the file, appends one line per period and closes it, and the
 * file is then compared byte for byte. The remaining tests make opening or appending fail, and
 * expect the recorder to report a message and be closed afterwards.
 */
#include "record/CsvRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/FileSizeLimit.h"
#include "record/RecordingFile.h"
#include "tests/support/ScratchFolder.h"
#include "record/CsvLine.h"
#include "record/SamplingPeriod.h"

using namespace record;
namespace {

constexpr uint32_t QuarterSecond = 250;

// The time is savedSamples * intervalMs in seconds without trailing zeros: 3 * 250 ms gives 0,75.
// The separator applies to the time alone; readouts keep their own and lose only the blanks around
// them, so a blank readout leaves an empty field.
TEST(CsvLine, TimeThenTheTrimmedReadouts) {
  struct Case {
    uint32_t savedSamples, intervalMs;
    char separator;
    std::string a, b, line;
  } cases[] = {
      {1, QuarterSecond, '.', "1.234V", "0.567V", "0.25;1.234V;0.567V"},
      {3, QuarterSecond, ',', " 1,234V", "-0,567V ", "0,75;1,234V;-0,567V"},
      {240, QuarterSecond, ',', "12", "7", "60;12;7"},
      {1, 500, '.', "\t 3.000V\r\n", "        ", "0.5;3.000V;"},
      {2, 500, '.', "", "4.5V", "1;;4.5V"},
      {3, 15000, '.', "1", "2", "45;1;2"},
      {2399760, QuarterSecond, '.', "1", "2", "599940;1;2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvLine(c.savedSamples, c.intervalMs, c.separator, c.a, c.b), c.line);
  }
}

TEST(CsvLine, SavedSamplesText) { EXPECT_EQ(SavedSamplesText(0, 240), "Saved samples: 0/240"); }

// What the recording's ticks write: one line per period up to the planned samples.
std::string Record(const std::string& path, uint32_t captureSeconds, int period,
                   uint32_t stopAfter = UINT32_MAX) {
  const uint32_t interval = SamplingPeriods[period].intervalMs;
  CsvRecorder recorder;
  // A failure is returned as the result, so a test that expects file contents shows the message
  // instead.
  if (FileError error = recorder.Open(path, interval)) return *error;
  const uint32_t planned = PlannedSamples(captureSeconds, interval);
  for (uint32_t saved = 1; saved <= planned && saved <= stopAfter; ++saved) {
    if (FileError error = recorder.Append(CsvLine(saved, interval, '.', " 1.000V", "2.000V"))) {
      return *error;
    }
  }
  // The file is closed before it is read back, so the result is the finished recording.
  if (FileError error = recorder.Close()) return *error;
  return ReadWholeFile(path);
}

TEST(CsvRecorder, WritesTheHeaderAndOneLinePerTick) {
  ScratchFolder folder;
  const std::string path = folder.File("samples.csv");
  EXPECT_EQ(Record(path, 1, 1), "time;A;B;\r\n0.5;1.000V;2.000V\r\n1;1.000V;2.000V\r\n");
  EXPECT_EQ(Record(path, 20, 3), "time;A;B;\r\n15;1.000V;2.000V\r\n") << "the file is replaced";
  // 10 s is shorter than the 15 s period, yet one sample is still planned.
  EXPECT_EQ(Record(path, 10, 3), "time;A;B;\r\n15;1.000V;2.000V\r\n");

  const std::string minute = Record(path, 60, 0);
  // 60 s at 250 ms make 240 lines, and the header is one more.
  EXPECT_EQ(std::count(minute.begin(), minute.end(), '\n'), 241);
  EXPECT_TRUE(minute.ends_with("\r\n60;1.000V;2.000V\r\n"));
}

TEST(CsvRecorder, StopKeepsEveryLineWritten) {
  ScratchFolder folder;
  const std::string path = folder.File("stopped.csv");
  std::string expected = "time;A;B;\r\n";
  for (uint32_t n = 1; n <= 10; ++n) {
    expected += CsvLine(n, QuarterSecond, '.', "1.000V", "2.000V") + "\r\n";
  }
  EXPECT_EQ(Record(path, 60, 0, 10), expected);
}

TEST(CsvRecorder, LinesReachTheFileAsTheyAreWritten) {
  ScratchFolder folder;
  const std::string path = folder.File("live.csv");
  CsvRecorder recorder;
  ASSERT_EQ(recorder.Open(path, QuarterSecond), std::nullopt);
  ASSERT_EQ(recorder.Append("0.25;1;2"), std::nullopt);
  // The recorder is still open here, so Append itself must hand each line to the system instead of
  // keeping it in a buffer until Close.
  EXPECT_EQ(ReadWholeFile(path), "time;A;B;\r\n0.25;1;2\r\n");
}

TEST(CsvRecorder, FileFailuresGiveTheRunTimeMessage) {
  ScratchFolder folder;
  struct Case {
    std::string path, message;
  } cases[] = {
      {folder.File("missing/x.csv"), "File not found"},
      {folder.File(""), NotRegularMessage(folder.File(""))},
  };
  for (const Case& c : cases) {
    CsvRecorder recorder;
    EXPECT_EQ(recorder.Open(c.path, QuarterSecond), c.message) << c.path;
    EXPECT_FALSE(recorder.IsOpen());
  }
}

TEST(CsvRecorder, FailedLineClosesWithTheLinesBefore) {
  ScratchFolder folder;
  const std::string path = folder.File("cut.csv");
  const std::string line = CsvLine(1, QuarterSecond, '.', "1.000V", "2.000V");
  CsvRecorder recorder;
  ASSERT_EQ(recorder.Open(path, QuarterSecond), std::nullopt);
  {
    // Room for the header, two lines with their line ends and 3 bytes more, so the third line
    // fails after it has been partly written.
    FileSizeLimit limit(CsvHeader.size() + 2 + 2 * (line.size() + 2) + 3);
    ASSERT_EQ(recorder.Append(line), std::nullopt);
    ASSERT_EQ(recorder.Append(line), std::nullopt);
    EXPECT_EQ(recorder.Append(line), "Disk full");
  }
  EXPECT_FALSE(recorder.IsOpen());
  EXPECT_EQ(recorder.Append(line), std::nullopt) << "nothing is open any more";
  // Cut back to the lines counted as saved: the start of the third is gone.
  EXPECT_EQ(ReadWholeFile(path), "time;A;B;\r\n" + line + "\r\n" + line + "\r\n");
}

TEST(CsvRecorder, AFileRemovedFromItsFolderEndsTheRecordingAtTheNextLine) {
  ScratchFolder folder;
  const std::string path = folder.File("removed.csv");
  CsvRecorder recorder;
  ASSERT_EQ(recorder.Open(path, QuarterSecond), std::nullopt);
  ASSERT_EQ(recorder.Append("0.25;1;2"), std::nullopt);
  // On POSIX systems, removing the name leaves the open file writable, so the next write would
  // succeed; Append has to notice the removal by other means.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(recorder.Append("0.5;1;2"), RemovedFileMessage(path));
  EXPECT_FALSE(recorder.IsOpen());
}

TEST(CsvRecorder, FullDiskFailsTheHeaderLine) {
  ScratchFolder folder;
  CsvRecorder recorder;
  {
    // Half the header does not fit, which shows that Open writes the header itself and reports its
    // failure.
    FileSizeLimit limit(CsvHeader.size() / 2);
    EXPECT_EQ(recorder.Open(folder.File("full.csv"), QuarterSecond), "Disk full");
  }
  EXPECT_FALSE(recorder.IsOpen());
}

}  // namespace
