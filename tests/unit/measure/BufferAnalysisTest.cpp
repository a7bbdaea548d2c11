/*
 * Checks AnalyseBuffer from samples to captions: tests build a TestFrames, set the panel switches
 * and calibration that matter to them, and compare the caption strings exactly, trailing spaces
 * included. Calls go through the Analyse helper, which fills in a default panel and calibration,
 * 44100 Hz and a point as separator. A default panel has the switch and Hz down on both channels,
 * so a test that wants the signed DC mean has to lift Hz first. The expected figures rest on a
 * buffer of 4096 frames, and on range 1 unless a test picks another.
 */
#include "measure/BufferAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/unit/measure/TestFrames.h"

namespace {

using enum measure::Channel;

measure::AnalysisResult Analyse(const TestFrames& buffer, const measure::PanelSnapshot& panel = {},
                                const measure::Calibration& calibration = {},
                                uint32_t sampleRate = 44100, char separator = '.') {
  return measure::AnalyseBuffer(buffer.Frames(), panel, calibration, sampleRate, separator);
}

// Changes the mode alone: the switches stay down, so readings are AC and the frequency is shown.
measure::PanelSnapshot Raw() {
  measure::PanelSnapshot panel;
  panel.RawMode = true;
  return panel;
}

// Gives periods + 1 starts, the first and last exactly span frames apart. Integer division spreads
// the remainder: 4013 frames in 91 periods make 82 gaps of 44 frames and 9 of 45. One gap alone
// would read 1002 or 980 Hz, so only the outer crossings give 1000.
std::vector<int32_t> EvenlySpread(int32_t first, int32_t span, int32_t periods) {
  std::vector<int32_t> starts;
  for (int32_t k = 0; k <= periods; ++k) starts.push_back(first + k * span / periods);
  return starts;
}

TEST(BufferAnalysis, SilentInputReadsZero) {
  measure::Calibration calibration;
  calibration.ZeroLeft = 100;
  calibration.ZeroRight = -50;
  TestFrames atOffsets;
  atOffsets.Fill(A, 100).Fill(B, -50);

  const measure::AnalysisResult calibrated = Analyse(atOffsets, {}, calibration);
  for (const measure::ChannelResult* channel : {&calibrated.A, &calibrated.B}) {
    EXPECT_EQ(channel->Display, "0.000V ");
    EXPECT_EQ(channel->FrequencyText, "0 ");
  }
  // The input is 0 here, not at the offsets: a raw pass that still subtracted them would read 100
  // and 50.
  const measure::AnalysisResult raw = Analyse(TestFrames{}, Raw(), calibration);
  for (const measure::ChannelResult* channel : {&raw.A, &raw.B}) {
    EXPECT_EQ(channel->Display, "0  ");
    EXPECT_EQ(channel->FrequencyText, "0 ");
  }
}

TEST(BufferAnalysis, CountsFrequencyOverTheCompletePeriods) {
  struct Case {
    const char* name;
    std::function<void(TestFrames&)> signal;
    uint32_t sampleRate;
    const char* expected;
  };
  const Case cases[] = {
      // 44100 x 91 / 4013 = 1000.02 Hz
      {"91 periods over 4013 frames",
       [](TestFrames& b) { b.Pulses(A, EvenlySpread(10, 4013, 91)); }, 44100, "1000 "},
      {"100-frame period at 16000", [](TestFrames& b) { b.Pulses(A, EvenlySpread(50, 4000, 40)); },
       16000, "160 "},
      {"sine of 441 Hz",
       [](TestFrames& b) {
         // The sine passes 1000 between frames 1 (628) and 2 (1253), then every 100 frames up to
         // 4002: 40 periods over 4000 frames.
         for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
           const double phase = 2 * std::numbers::pi * frame / 100;
           b.Set(A, frame, static_cast<int16_t>(std::lround(10000 * std::sin(phase))));
         }
       },
       44100, "441 "},
      {"one crossing", [](TestFrames& b) { b.Pulses(A, {2000}); }, 44100, "0 "},
      {"never reaches 1000",
       [](TestFrames& b) {
         // A swing of almost 21000 counts is still no crossing, since the level of 1000 is
         // absolute and 999 stays below it.
         b.Fill(A, -20000).Pulses(A, {100, 200}, 999);
       },
       44100, "0 "},
      // The previous sample of frame 0 is frame 0's own, so frame 0 never counts here.
      {"high on frame 0",
       [](TestFrames& b) {
         // Only 1000 and 1500 count: 44100 x 1 / 500 = 88.2. With frame 0 it would be 44100 x 2 /
         // 1500, or 58.
         b.Pulses(A, {0, 1000, 1500}, 2000, 1);
       },
       44100, "88 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrames buffer;
    c.signal(buffer);
    EXPECT_EQ(Analyse(buffer, {}, {}, c.sampleRate).A.FrequencyText, c.expected);
  }
}

TEST(BufferAnalysis, PreviousSamplesStartFromTheFirstDisplayedFrame) {
  // Triggered on B at frame 99, the window starts on frame 100, where A is low: A's rise on
  // frame 0 now counts, so three crossings give 44100 x 2 / 1500 and not 44100 / 500.
  TestFrames buffer;
  buffer.Pulses(A, {0, 1000, 1500}, 2000, 1).Pulses(B, {99});
  measure::PanelSnapshot panel;
  panel.A.TriggerEnabled = panel.B.TriggerEnabled = true;
  panel.B.TriggerDown = true;
  panel.B.TrigLevelPosition = 15000;

  const measure::AnalysisResult result = Analyse(buffer, panel);
  EXPECT_EQ(result.Trigger.TriggerStart, 100);
  EXPECT_EQ(result.Trigger.Synchronized, measure::IndicatorColour::Yellow);
  // 58.8 Hz loses its fraction in the caption; it is not rounded to 59.
  EXPECT_EQ(result.A.FrequencyText, "58 ");
}

TEST(BufferAnalysis, MeanIsTruncatedTowardZeroBeforeScaling) {
  struct Case {
    int16_t firstSample;  // all other samples 0
    bool hz;
    bool raw;
    const char* expected;
  };
  const Case cases[] = {
      {-4095, false, true, "0  "},
      {-4096, false, true, "-1  "},
      {-5000, false, true, "-1  "},
      {8191, false, true, "1  "},
      {-5000, true, true, "1  "},  // AC: the magnitude
      {-5000, false, false, "-0.012V "},
      {-4095, false, false, "0.000V "},
  };
  measure::Calibration calibration;
  // A default panel has range 1 pressed and channel A takes the Left factor, so this entry alone
  // sets the scale of the calibrated cases.
  calibration.RangeTable[1].Left = 1920;  // -1 count x 1920 x 0.1 V / 16000 = -0.012 V
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstSample << (c.hz ? " AC" : " DC")
                                    << (c.raw ? " raw" : " calibrated"));
    TestFrames buffer;
    // One sample is the whole sum, so the mean is firstSample / 4096: -5000 gives -1.22, cut to
    // -1. Scaling before the cut would show -0.015V instead of -0.012V.
    buffer.Set(A, 0, c.firstSample);
    measure::PanelSnapshot panel;
    panel.RawMode = c.raw;
    panel.A.HzDown = c.hz;
    EXPECT_EQ(Analyse(buffer, panel, calibration).A.Display, c.expected);
  }
}

TEST(BufferAnalysis, CalibratedReadingUsesThePressedRangeOfEachChannel) {
  measure::Calibration calibration;
  // The entries are {Left, Right}, for A and B. 1600 counts x 0.1 V / 16000 = 0.01 V, times the
  // factor: 10 gives 0.1 V on A, 20 gives 0.2 V on B. Unequal factors show up a mix-up of the
  // channels.
  calibration.RangeTable[2] = {10, 20};
  calibration.RangeTable[4] = {1000, 1e6};
  TestFrames buffer;
  buffer.Fill(A, 1600).Fill(B, 1600);
  measure::PanelSnapshot panel;
  panel.A.HzDown = panel.B.HzDown = false;

  struct Case {
    int32_t range;
    const char* displayA;
    const char* displayB;
  };
  const Case cases[] = {
      {1, "0,010V ", "0,010V "},
      {2, "0,100V ", "0,200V "},
      {4, "10,000V ", "1,000E04V "},  // the fourth range reads volts as well
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.range);
    panel.A.Range = panel.B.Range = c.range;
    const measure::AnalysisResult result = Analyse(buffer, panel, calibration, 44100, ',');
    EXPECT_EQ(result.A.Display, c.displayA);
    EXPECT_EQ(result.B.Display, c.displayB);
  }
}

TEST(BufferAnalysis, SwitchesChooseTheCaptionsButNotTheSums) {
  // Even frames 3000, odd frames -1000: DC mean 1000, AC mean 2000, and a rising crossing of
  // 1000 on every even frame but the first.
  TestFrames buffer;
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    buffer.Set(B, frame, frame % 2 == 0 ? 3000 : -1000);
  }
  // Hz picks the AC or the DC mean and the switch decides whether it is shown. The frequency needs
  // both down; a hidden caption is four spaces, not an empty string.
  struct Case {
    bool switchDown, hzDown;
    double value;
    const char* display;
    const char* frequency;
  };
  const Case cases[] = {
      {true, true, 2000, "2000  ", "22050 "},
      {true, false, 1000, "1000  ", "    "},
      {false, true, 2000, "    ", "    "},
      {false, false, 1000, "    ", "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "switch " << c.switchDown << ", Hz " << c.hzDown);
    measure::PanelSnapshot panel = Raw();
    panel.B.SwitchDown = c.switchDown;
    panel.B.HzDown = c.hzDown;
    const measure::AnalysisResult result = Analyse(buffer, panel);
    // The value is there even when its caption is blank.
    EXPECT_EQ(result.B.Value, c.value);
    EXPECT_EQ(result.B.Display, c.display);
    EXPECT_EQ(result.B.FrequencyText, c.frequency);
    // B's switches must not reach A, whose own stay down over silent samples.
    EXPECT_EQ(result.A.Display, "0  ");
  }
}

TEST(BufferAnalysis, RawPassesLeaveTheConfiguredZeroOffsets) {
  measure::Calibration calibration;
  calibration.ZeroLeft = 100;
  calibration.ZeroRight = -50;
  TestFrames atOffsets;
  atOffsets.Fill(A, 100).Fill(B, -50);
  measure::PanelSnapshot dc;
  dc.A.HzDown = dc.B.HzDown = false;
  measure::PanelSnapshot rawDc = dc;
  rawDc.RawMode = true;

  const measure::AnalysisResult before = Analyse(atOffsets, dc, calibration);
  const measure::AnalysisResult raw = Analyse(atOffsets, rawDc, calibration);
  // The same calibration goes through a calibrated, a raw and again a calibrated pass. Had the raw
  // one cleared the offsets, this last reading would no longer be 0.
  const measure::AnalysisResult after = Analyse(atOffsets, dc, calibration);

  // Mode reports the offset that was applied, which is 0 in raw mode whatever the calibration
  // holds.
  EXPECT_EQ(raw.Mode.A.ZeroOffset, 0);
  EXPECT_EQ(raw.Mode.B.ZeroOffset, 0);
  EXPECT_EQ(raw.A.Display, "100  ");
  EXPECT_EQ(raw.B.Display, "-50  ");
  EXPECT_EQ(calibration.ZeroLeft, 100);
  EXPECT_EQ(calibration.ZeroRight, -50);
  for (const measure::AnalysisResult* calibrated : {&before, &after}) {
    EXPECT_EQ(calibrated->Mode.A.ZeroOffset, 100);
    EXPECT_EQ(calibrated->Mode.B.ZeroOffset, -50);
    EXPECT_EQ(calibrated->A.Display, "0.000V ");
    EXPECT_EQ(calibrated->B.Display, "0.000V ");
  }
}

TEST(BufferAnalysis, ReadsRawCountsWithoutCalibration) {
  measure::Calibration calibration;
  calibration.ZeroLeft = 100;
  // One zero factor is enough to drop calibration for both channels, even in a range that is not
  // pressed and on the side A does not use. ZeroLeft is then ignored too: A reads 1234, not 1134.
  calibration.RangeTable[3].Right = 0;
  TestFrames buffer;
  buffer.Fill(A, 1234);

  const measure::AnalysisResult result = Analyse(buffer, {}, calibration);
  EXPECT_FALSE(result.Mode.Calibrated);
  EXPECT_EQ(result.Mode.A.ZeroOffset, 0);
  EXPECT_EQ(result.A.Display, "1234  ");
}

TEST(BufferAnalysis, ZeroOffsetsFarOutOfRangeDoNotOverflowTheSums) {
  measure::Calibration calibration;
  calibration.ZeroLeft = std::numeric_limits<int32_t>::min();
  calibration.ZeroRight = std::numeric_limits<int32_t>::max();
  measure::PanelSnapshot panel;
  // A takes the signed path and B, with Hz still down, the rectified one. On A, 0 - (-2^31) = 2^31
  // is already one more than an int32_t holds, before 4096 of them are added up.
  panel.A.HzDown = false;

  // 2^31 counts x 0.1 V / 16000 = 13421.77 V
  const measure::AnalysisResult result = Analyse(TestFrames{}, panel, calibration);
  EXPECT_EQ(result.A.Display, "1.342E04V ");
  EXPECT_EQ(result.B.Display, "1.342E04V ");
}

}  // namespace
