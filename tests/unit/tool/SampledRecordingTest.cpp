#include "tools/SampledRecording.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The file of a recording while `buffers` buffers complete, buffer k showing "k.000V " on A and
// "-k " on B, then the end of the capture.
std::string Record(uint32_t seconds, uint32_t intervalMs, uint32_t rate, uint64_t buffers,
                   char separator = '.') {
  std::ostringstream out;
  tools::SampledRecording recording(out, seconds, intervalMs, rate, separator);
  for (uint64_t k = 0; k < buffers && !recording.Complete(); ++k) {
    recording.BufferDone(k, std::to_string(k) + ".000V ", "-" + std::to_string(k) + " ");
  }
  recording.Finish();
  return out.str();
}

// At 8192 Hz a buffer lasts half a second, so every other tick falls on a buffer's completion:
// the tick takes that buffer. Before the first buffer the readouts show the start-up text.
TEST(SampledRecording, EachTickTakesTheLastBufferCompletedByThen) {
  EXPECT_EQ(Record(2, 250, 8192, 4),
            "time;A;B;\r\n"
            "0.25;0;0\r\n"
            "0.5;0.000V;-0\r\n"
            "0.75;0.000V;-0\r\n"
            "1;1.000V;-1\r\n"
            "1.25;1.000V;-1\r\n"
            "1.5;2.000V;-2\r\n"
            "1.75;2.000V;-2\r\n"
            "2;3.000V;-3\r\n");
  std::ostringstream ignored;
  EXPECT_EQ(tools::SampledRecording(ignored, 2, 250, 8192, '.').BuffersNeeded(), 4u);
}

TEST(SampledRecording, AfterTheLastBufferTheReadoutsStay) {
  EXPECT_EQ(Record(2, 500, 8192, 2),
            "time;A;B;\r\n"
            "0.5;0.000V;-0\r\n"
            "1;1.000V;-1\r\n"
            "1.5;1.000V;-1\r\n"
            "2;1.000V;-1\r\n");
}

TEST(SampledRecording, AtTheInstrumentsRate) {
  // Buffers complete every 4096 / 44100 s: by 1 s ten of them, by 2 s 21, by 3 s 32.
  EXPECT_EQ(Record(3, 1000, 44100, 100),
            "time;A;B;\r\n1;9.000V;-9\r\n2;20.000V;-20\r\n3;31.000V;-31\r\n");
  std::ostringstream ignored;
  EXPECT_EQ(tools::SampledRecording(ignored, 3, 1000, 44100, '.').BuffersNeeded(), 32u);
}

TEST(SampledRecording, ShortCaptureAndCommaLocale) {
  // A capture shorter than the period still writes its one line, one period after the start.
  EXPECT_EQ(Record(10, 15000, 44100, 1000), "time;A;B;\r\n15;160.000V;-160\r\n");
  EXPECT_EQ(Record(1, 250, 2000, 9, ','),
            "time;A;B;\r\n0,25;0;0\r\n0,5;0;0\r\n0,75;0;0\r\n1;0;0\r\n");
}

}  // namespace
