/*
 * Tests the trace first as arithmetic, with TraceY turning one sample into a row, and then as
 * pixels, with DrawTraces painting a buffer over a copied graticule. Rows count downwards from the
 * top and 256 is the centre, so a positive sample gives a smaller y. The pixel tests change the
 * fixture's buffer and view, call Pass, then count or compare colours in the picture.
 */
#include "scope/TraceDrawing.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "tests/unit/measure/TestFrames.h"

using namespace scope;

namespace {

constexpr QRgb Background = qRgb(0, 128, 128);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb Aqua = qRgb(0, 255, 255);
// Two divisions of 80 pixels for 16000 counts make 0.01 pixels per count.
constexpr double CalibratedScale = 2.0 * 80 / 16000;  // factor 1, MaxLevel 16000

struct TraceYCase {
  const char* name;
  int16_t sample;
  TraceChannel channel;
  bool rawDataDown;
  int32_t y;
};

void PrintTo(const TraceYCase& c, std::ostream* os) { *os << c.name; }

class TraceYOfSample : public testing::TestWithParam<TraceYCase> {};

TEST_P(TraceYOfSample, FollowsScaleGainAndShift) {
  const TraceYCase c = GetParam();
  EXPECT_EQ(TraceY(c.sample, c.channel, c.rawDataDown), c.y);
}

// The parameters take gain before shift, while the braces follow the order of TraceChannel's
// fields, with shift before gain. Both are int32_t, so swapping them would still compile.
TraceChannel Scaled(double scale, int32_t gain = 0, int32_t shift = 0, int32_t zero = 0) {
  return {true, zero, scale, shift, gain};
}

// The cases fit y = 256 + shift - deflection, where (sample - zero) x scale is rounded half to
// even and then multiplied by (100 - gain) / 100, cut towards zero. So 3 x 0.5 = 1.5 becomes 2,
// giving 254, and 7 at gain 50 is 3.5, cut to 3, giving 253. Raw mode replaces the scale with 240
// / 32767. Infinity times zero is NaN and must still land on the centre line. The names become
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceYOfSample,
    testing::Values(
        TraceYCase{"MaxLevelReachesTheUpperRedLine", 16000, Scaled(CalibratedScale), false, 96},
        TraceYCase{"MinusMaxLevelTheLowerOne", -16000, Scaled(CalibratedScale), false, 416},
        TraceYCase{"ZeroOffsetSubtracted", 1100, Scaled(CalibratedScale, 0, 0, 100), false, 246},
        TraceYCase{"RawFullScale", 32767, Scaled(0.0), true, 16},
        TraceYCase{"RawMostNegative", -32768, Scaled(0.0), true, 496},
        TraceYCase{"RawAfterZeroOffset", 32767, Scaled(5.0, 0, 0, 32767), true, 256},
        TraceYCase{"HalfUpToEven", 3, Scaled(0.5), false, 254},
        TraceYCase{"HalfDownToEven", 5, Scaled(0.5), false, 254},
        TraceYCase{"NegativeHalfToEven", -5, Scaled(0.5), false, 258},
        TraceYCase{"GainTruncatesUp", 7, Scaled(1.0, 50), false, 253},
        TraceYCase{"GainTruncatesDown", -7, Scaled(1.0, 50), false, 259},
        TraceYCase{"GainHundredIsFlat", 32767, Scaled(1.0, 100, -20), false, 236},
        TraceYCase{"ShiftUp", 0, Scaled(1.0, 0, -128), false, 128},
        TraceYCase{"ShiftDown", 0, Scaled(1.0, 0, 128), false, 384},
        TraceYCase{"InfiniteScaleOfNothing", 0, Scaled(std::numeric_limits<double>::infinity()),
                   false, 256}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The product is near 3E304, which no integer holds; it must be limited before conversion and keep
// its sign, upwards being negative.
TEST(TraceYTest, AnAbsurdScaleStaysFarOffThePictureWithoutOverflow) {
  EXPECT_LT(TraceY(32767, Scaled(1e300), false), -1'000'000);
  EXPECT_GT(TraceY(-32768, Scaled(1e300), false), 1'000'000);
}

class TraceDrawingTest : public testing::Test {
 protected:
  // B starts switched off because it is painted after A and would hide the yellow pixels that most
  // tests count.
  TraceDrawingTest() {
    graticule_.SetBrushColour(Background);
    graticule_.FillRect(0, 0, canvas::Canvas::Size, canvas::Canvas::Size);
    view_.A.TraceScale = CalibratedScale;
    view_.B.TraceScale = CalibratedScale;
    view_.B.SwitchDown = false;
  }

  // The reset must come first, as it copies the graticule over the whole picture and would erase
  // traces already drawn.
  void Pass(uint16_t triggerStart = 0) {
    ResetPicture(picture_, graticule_, view_.HoldDown);
    DrawTraces(picture_, buffer_.Frames(), triggerStart, view_);
  }

  int Count(QRgb colour) const {
    int count = 0;
    for (int y = 0; y < canvas::Canvas::Size; ++y) {
      for (int x = 0; x < canvas::Canvas::Size; ++x)
        count += picture_.Pixel(x, y) == colour ? 1 : 0;
    }
    return count;
  }

  // The trace is exactly the row y, from the first column to the last.
  void ExpectRow(int y, QRgb colour) const {
    for (int x = 0; x < canvas::Canvas::Size; ++x) ASSERT_EQ(picture_.Pixel(x, y), colour) << x;
    // The loop sees just row y; the total reveals pixels of this colour anywhere else.
    EXPECT_EQ(Count(colour), canvas::Canvas::Size);
  }

  canvas::Canvas graticule_;
  canvas::Canvas picture_;
  TestFrames buffer_;
  TraceView view_;
};

// Sample and zero offset cancel out, leaving the shift alone. Gain must not scale it: a shift of
// 128 stays at row 384 even at gain 100.
TEST_F(TraceDrawingTest, AZeroSignalLiesOnTheShiftedZeroLineAtEveryGain) {
  buffer_.Fill(measure::Channel::A, 500);
  view_.A.ZeroOffset = 500;
  for (const int32_t shift : {-128, 0, 37, 128}) {
    for (int32_t gain = 0; gain <= 100; ++gain) {
      view_.A.ZeroShift = shift;
      view_.A.Gain = gain;
      Pass();
      ExpectRow(256 + shift, Yellow);
    }
  }
}

TEST_F(TraceDrawingTest, GainHundredFlattensAnySignal) {
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    buffer_.Set(measure::Channel::A, frame, static_cast<int16_t>((frame * 997) % 60000 - 30000));
  }
  view_.A.Gain = 100;
  view_.A.ZeroShift = 10;
  Pass();
  ExpectRow(266, Yellow);
}

// The calibrated scale of 0.01 would put this sample about 328 pixels up, off the picture, so row
// 16 shows that raw mode ignores it.
TEST_F(TraceDrawingTest, FullScaleInRawDataLiesTwoHundredFortyPixelsUp) {
  buffer_.Fill(measure::Channel::A, 32767);
  view_.RawDataDown = true;
  Pass();
  ExpectRow(16, Yellow);
}

TEST_F(TraceDrawingTest, BIsDrawnOverA) {
  view_.B.SwitchDown = true;
  Pass();
  ExpectRow(256, Aqua);
  EXPECT_EQ(Count(Yellow), 0);
}

TEST_F(TraceDrawingTest, ASignalBeyondThePictureIsCutOffAtTopAndBottom) {
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    buffer_.Set(measure::Channel::A, frame, frame % 2 == 0 ? 1 : -1);
  }
  view_.A.TraceScale = 1e12;
  Pass();
  // Each steep segment gives half its span to each of its two columns.
  int top = 0;
  int bottom = 0;
  for (int x = 0; x < canvas::Canvas::Size; ++x) {
    top += picture_.Pixel(x, 0) == Yellow ? 1 : 0;
    bottom += picture_.Pixel(x, canvas::Canvas::Size - 1) == Yellow ? 1 : 0;
  }
  // Even columns hold +1 and reach the top row, odd ones hold -1 and reach the bottom row, 256 of
  // each.
  EXPECT_EQ(top, canvas::Canvas::Size / 2);
  EXPECT_EQ(bottom, canvas::Canvas::Size / 2);
  EXPECT_EQ(Count(Yellow) + Count(Background), canvas::Canvas::Size * canvas::Canvas::Size);
}

TEST_F(TraceDrawingTest, TheFirstColumnShowsTheTriggerStartAndTheWindowEndsAfter512Frames) {
  constexpr uint16_t triggerStart = 100;
  buffer_.Fill(measure::Channel::A, -8000);  // y 336
  // The range includes frame 612, making 513 frames: the last column's segment needs a further
  // point to run to.
  for (int32_t frame = triggerStart; frame <= triggerStart + 512; ++frame) {
    buffer_.Set(measure::Channel::A, frame, 8000);  // y 176
  }
  Pass(triggerStart);
  ExpectRow(176, Yellow);
}

TEST_F(TraceDrawingTest, AWindowPastTheBufferEndsWithItsLastFrame) {
  Pass(audio::FramesPerBuffer - 100);
  // The 100 remaining frames give 99 segments, and the final point is not painted itself, so the
  // trace ends in column 98.
  EXPECT_EQ(Count(Yellow), 99);
  EXPECT_EQ(picture_.Pixel(98, 256), Yellow);
}

TEST_F(TraceDrawingTest, HoldKeepsThePictureAndReleaseStartsAfresh) {
  buffer_.Fill(measure::Channel::A, 8000);
  Pass();
  const QImage held = picture_.Image().copy();
  const QImage graticule = graticule_.Image().copy();

  view_.HoldDown = true;
  buffer_.Fill(measure::Channel::A, -8000);
  view_.B.SwitchDown = true;
  Pass();
  EXPECT_EQ(picture_.Image(), held);
  EXPECT_EQ(graticule_.Image(), graticule);

  // With both channels off, the released picture must equal the bare graticule, which proves that
  // the held trace was wiped.
  view_.HoldDown = false;
  view_.A.SwitchDown = false;
  view_.B.SwitchDown = false;
  Pass();
  EXPECT_EQ(picture_.Image(), graticule);
}

}  // namespace
