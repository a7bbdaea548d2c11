/*
 * Draws the graticule with DrawGraticule and checks grid lines, legends and failures pixel by
 * pixel. The picture is drawn on directly, and the bitmap receives a copy of it when both channel
 * labels can be read. The result tests false on success; otherwise it carries the failing label
 * and a message. Expected text is not stored as an image but drawn afresh with LegendFont on a
 * reference canvas, so the comparison follows whatever font the machine supplies.
 */
#include "scope/Graticule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

using namespace scope;

namespace {

constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Teal = qRgb(0, 128, 128);
constexpr QRgb MoneyGreen = qRgb(192, 220, 192);
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb Aqua = qRgb(0, 255, 255);

GraticuleInputs Inputs(const char* caption, uint32_t sampleRate, const char* labelA = "0.3V",
                       const char* labelB = "30V") {
  return {QString::fromUtf8(caption), sampleRate, labelA, labelB, '.'};
}

bool Contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

int CountPixels(const canvas::Canvas& canvas, QRgb colour) {
  int count = 0;
  for (int y = 0; y < canvas::Canvas::Size; ++y) {
    for (int x = 0; x < canvas::Canvas::Size; ++x) count += canvas.Pixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

// The text as the legend font draws it on teal, for comparison with the picture.
struct ExpectedText {
  int x;
  int y;
  const char* text;
  QRgb colour;
};

// Compares the whole box that TextOut reports, background included, so a grid line showing through
// the text fails as well. ASSERT leaves just this helper, not the calling test, which goes on to
// its next check.
void ExpectText(const canvas::Canvas& picture, const ExpectedText& expected) {
  canvas::Canvas reference;
  reference.SetFont(LegendFont());
  reference.SetBrushColour(Teal);
  reference.SetFontColour(expected.colour);
  const QRect box = reference.TextOut(expected.x, expected.y, QString::fromUtf8(expected.text))
                        .intersected(QRect(0, 0, canvas::Canvas::Size, canvas::Canvas::Size));
  ASSERT_GT(box.width(), 0);
  int letters = 0;
  // QRect's bottom() and right() are the last row and column inside the box, hence <= in both
  // loops.
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      ASSERT_EQ(picture.Pixel(x, y), reference.Pixel(x, y))
          << "\"" << expected.text << "\" at " << x << ", " << y;
      letters += reference.Pixel(x, y) == expected.colour ? 1 : 0;
    }
  }
  // Two blank boxes would match too; requiring more than 20 pixels in the pure font colour proves
  // that something was written.
  EXPECT_GT(letters, 20) << expected.text;
}

class GraticuleTest : public testing::Test {
 protected:
  canvas::Canvas picture_;
  canvas::Canvas graticuleBitmap_;
};

struct TimeBaseCase {
  const char* caption;
  uint32_t sampleRate;
  std::vector<int> lines;  // the visible time lines
};

// GoogleTest finds this overload by the argument's namespace, so it must stay beside the type;
// without it a failing case is printed as raw bytes.
void PrintTo(const TimeBaseCase& c, std::ostream* os) { *os << c.caption << " ms/div"; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base next to the one from GraticuleTest.
class GraticuleTimeLines : public GraticuleTest,
                           public testing::WithParamInterface<TimeBaseCase> {};

TEST_P(GraticuleTimeLines, StandAtTheDivisionsRoundedHalfToEven) {
  const TimeBaseCase c = GetParam();
  ASSERT_FALSE(DrawGraticule(picture_, graticuleBitmap_, Inputs(c.caption, c.sampleRate)));

  // None of these rows is a horizontal grid row or crosses the legend, so between the time lines
  // they must be plain teal.
  for (const int y : {0, 300, 511}) {
    for (int x = 0; x < canvas::Canvas::Size; ++x) {
      const QRgb expected = x == 256 ? Red : Contains(c.lines, x) ? MoneyGreen : Teal;
      ASSERT_EQ(picture_.Pixel(x, y), expected) << "x " << x << ", y " << y;
    }
  }
}

// One column is one sample, so a division is caption x rate / 1000 columns wide, counted both ways
// from column 256. At 1 ms and 44100 that is 44.1, putting the nearest lines at 300.1 and 211.9,
// drawn at 300 and 212. At 3 ms and 16000 it is exactly 48, and the last two cases both give 60.
INSTANTIATE_TEST_SUITE_P(
    TimeBases, GraticuleTimeLines,
    testing::Values(TimeBaseCase{"1", 44100, {35, 80, 124, 168, 212, 300, 344, 388, 432, 477}},
                    TimeBaseCase{"3", 16000, {16, 64, 112, 160, 208, 304, 352, 400, 448, 496}},
                    TimeBaseCase{"10", 6000, {16, 76, 136, 196, 316, 376, 436, 496}},
                    TimeBaseCase{"30", 2000, {16, 76, 136, 196, 316, 376, 436, 496}}));

TEST_F(GraticuleTest, HasItsRowsAtEveryDivisionWithRedOnesAtTwoDivisionsAndTheCentre) {
  ASSERT_FALSE(DrawGraticule(picture_, graticuleBitmap_, Inputs("1", 44100)));

  // Rows lie 80 pixels apart around 256: 256 - 160 = 96 and 256 + 160 = 416 are the red ones.
  const std::vector<int> greenRows{16, 176, 336, 496};
  const std::vector<int> redRows{96, 255, 256, 416};  // the centre line is two pixels wide
  // Columns clear of the time lines, on the right below the legend.
  const std::pair<int, int> columns[] = {{0, 0}, {5, 0}, {290, 30}, {511, 30}};
  for (const auto& [x, top] : columns) {
    for (int y = top; y < canvas::Canvas::Size; ++y) {
      const QRgb expected = Contains(redRows, y) ? Red : Contains(greenRows, y) ? MoneyGreen : Teal;
      ASSERT_EQ(picture_.Pixel(x, y), expected) << "x " << x << ", y " << y;
    }
  }
  // The vertical centre line lies under the grid rows drawn after it.
  for (int y = 30; y < canvas::Canvas::Size; ++y) {
    ASSERT_EQ(picture_.Pixel(256, y), Contains(greenRows, y) ? MoneyGreen : Red) << y;
  }
}

struct LegendCase {
  const char* labelA;
  const char* labelB;
  const char* legendA;
  const char* legendB;
};

void PrintTo(const LegendCase& c, std::ostream* os) { *os << c.labelA << " and " << c.labelB; }

class GraticuleLegend : public GraticuleTest, public testing::WithParamInterface<LegendCase> {};

TEST_P(GraticuleLegend, NamesTheTimeAndBothChannelsPerDivisionInTheirColours) {
  const LegendCase c = GetParam();
  ASSERT_FALSE(DrawGraticule(picture_, graticuleBitmap_, Inputs("1", 44100, c.labelA, c.labelB)));

  ExpectText(picture_, {10, 9, " X  = 1 ms/div ", MoneyGreen});
  ExpectText(picture_, {220, 9, c.legendA, Yellow});
  ExpectText(picture_, {420, 9, c.legendB, Aqua});
}

// Each legend shows half of its label's number, and 150 turns scientific as 1.5E02. The label "5"
// has no unit, but the space after the number stays, hence "2.50 /div". A comma in the label reads
// as the decimal separator.
INSTANTIATE_TEST_SUITE_P(
    Labels, GraticuleLegend,
    testing::Values(LegendCase{"0.3V", "30V", " Ya = 0.15 V/div ", " Yb = 15.00 V/div "},
                    LegendCase{"3V", "3A", " Ya = 1.50 V/div ", " Yb = 1.50 A/div "},
                    LegendCase{"5", "300V", " Ya = 2.50 /div ", " Yb = 1.5E02 V/div "},
                    LegendCase{"0,3 V", "0.3V", " Ya = 0.15 V/div ", " Yb = 0.15 V/div "}));

TEST_F(GraticuleTest, WipesThePictureAndLeavesACopyInTheGraticuleBitmap) {
  picture_.SetBrushColour(Yellow);
  picture_.FillRect(0, 0, canvas::Canvas::Size, canvas::Canvas::Size);

  ASSERT_FALSE(DrawGraticule(picture_, graticuleBitmap_, Inputs("3", 16000)));

  EXPECT_EQ(picture_.Image(), graticuleBitmap_.Image());
  // The two images could be equal and still yellow, so one point off every line is checked for
  // teal. With 48 columns per division the nearest line is at 304.
  EXPECT_EQ(picture_.Pixel(300, 300), Teal);
}

TEST_F(GraticuleTest, TenAndThirtyMillisecondsDifferOnlyInTheTimeLegend) {
  canvas::Canvas thirty;
  canvas::Canvas thirtyBitmap;
  ASSERT_FALSE(DrawGraticule(picture_, graticuleBitmap_, Inputs("10", 6000)));
  ASSERT_FALSE(DrawGraticule(thirty, thirtyBitmap, Inputs("30", 2000)));

  ExpectText(picture_, {10, 9, " X  = 10 ms/div ", MoneyGreen});
  ExpectText(thirty, {10, 9, " X  = 30 ms/div ", MoneyGreen});
  for (int y = 0; y < canvas::Canvas::Size; ++y) {
    for (int x = 0; x < canvas::Canvas::Size; ++x) {
      // Leaves out the corner with the time legend, the one place where the two pictures may
      // differ.
      if (x < 200 && y < 30) continue;
      ASSERT_EQ(picture_.Pixel(x, y), thirty.Pixel(x, y)) << x << ", " << y;
    }
  }
}

struct BadLabelCase {
  const char* labelA;
  const char* labelB;
  const char* failed;
  const char* message;
};

void PrintTo(const BadLabelCase& c, std::ostream* os) { *os << c.labelA << " and " << c.labelB; }

class GraticuleBadLabel : public GraticuleTest, public testing::WithParamInterface<BadLabelCase> {};

// In the second case A's label is good and only B's is bad, yet no yellow may appear: one bad
// label suppresses both channel legends.
TEST_P(GraticuleBadLabel, KeepsGridAndTimeLegendButNoChannelLegendAndLeavesTheBitmap) {
  const BadLabelCase c = GetParam();
  const auto failure =
      DrawGraticule(picture_, graticuleBitmap_, Inputs("1", 44100, c.labelA, c.labelB));

  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Label, c.failed);
  EXPECT_EQ(failure->Message.toStdString(), c.message);
  ExpectText(picture_, {10, 9, " X  = 1 ms/div ", MoneyGreen});
  EXPECT_EQ(picture_.Pixel(35, 300), MoneyGreen);
  EXPECT_EQ(CountPixels(picture_, Yellow), 0);
  EXPECT_EQ(CountPixels(picture_, Aqua), 0);
  // A new canvas is entirely white, so a full count of white pixels means the bitmap was never
  // drawn on.
  EXPECT_EQ(CountPixels(graticuleBitmap_, White), canvas::Canvas::Size * canvas::Canvas::Size);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, GraticuleBadLabel,
    testing::Values(BadLabelCase{"Volt", "30V", "Volt", "'' is not a valid floating point value"},
                    BadLabelCase{"0.3V", "1.2.3V", "1.2.3V",
                                 "'1.2.3' is not a valid floating point value"}));

TEST_F(GraticuleTest, AFailedRedrawKeepsTheLastGoodGraticuleInTheBitmap) {
  ASSERT_FALSE(DrawGraticule(picture_, graticuleBitmap_, Inputs("1", 44100)));
  // A deep copy, so that the second draw cannot change the image it is compared with.
  const QImage good = graticuleBitmap_.Image().copy();

  ASSERT_TRUE(DrawGraticule(picture_, graticuleBitmap_, Inputs("3", 16000, "V", "30V")));

  EXPECT_EQ(graticuleBitmap_.Image(), good);
  // 256 - 4 x 48 = 64 is a line at 3 ms and 16000 but not at 1 ms and 44100, whose nearest lines
  // are 35 and 80.
  EXPECT_EQ(picture_.Pixel(64, 300), MoneyGreen);  // the new time base is on the picture
}

}  // namespace
