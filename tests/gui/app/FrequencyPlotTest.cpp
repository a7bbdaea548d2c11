// The spectrum's lines are set into a picture of their own, a run of rows per pixel column:
// the line must stay whole across the plot on either axis and at 2x, the peak must be where the
// mouse readout finds it, and a new result must leave nothing of the last one.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>

#include "app/AnalyserWindowText.h"
#include "app/FrequencyPlot.h"
#include "scope/TraceColours.h"

namespace {

constexpr int32_t Bins = 2049;

// Around the given bin a band of 9 bins at the level, in dBV.
void SetBand(measure::PowerSpectrum& spectrum, int32_t peakBin, double db) {
  for (int32_t k = std::max(0, peakBin - 4); k <= std::min(Bins - 1, peakBin + 4); ++k) {
    spectrum[static_cast<size_t>(k)] = std::pow(10.0, db / 10);
  }
}

// Channel A alone: a floor at -120 dBV with a band at -20 dBV around the given bin.
void SetSpectrum(measure::AnalyserResult& result, int32_t peakBin) {
  result.SampleRate = 44100;
  result.Calibrated = true;
  result.A.On = true;
  result.B.On = false;
  result.A.Spectrum.assign(Bins, 1e-12);
  SetBand(result.A.Spectrum, peakBin, -20);
}

// The pixel column of a bin's middle in a 500 px wide plot at 44100 Hz.
double ColumnOf(int32_t bin) { return 48 + 444.0 * bin / (Bins - 1); }

struct Line {
  int32_t First = -1;  // the first and last columns the line lights
  int32_t Last = -1;
  int32_t Unlit = 0;        // columns between them without a pixel of it
  int32_t PeakColumn = -1;  // the middle of the columns that reach its highest row
};

Line LineIn(const QImage& picture, QRgb colour);

Line LineIn(const QImage& picture) { return LineIn(picture, QColor(scope::TraceColourA).rgb()); }

Line LineIn(const QImage& picture, QRgb yellow) {
  Line line;
  int32_t peakRow = picture.height();
  int32_t peakFirst = -1;
  int32_t peakLast = -1;
  std::vector<bool> lit(static_cast<size_t>(picture.width()), false);
  for (int32_t x = 0; x < picture.width(); ++x) {
    for (int32_t y = 0; y < picture.height(); ++y) {
      if (picture.pixel(x, y) != yellow) continue;
      lit[static_cast<size_t>(x)] = true;
      if (y < peakRow) peakRow = y, peakFirst = x;
      if (y == peakRow) peakLast = x;
    }
  }
  line.PeakColumn = (peakFirst + peakLast) / 2;
  const auto first = std::find(lit.begin(), lit.end(), true);
  if (first == lit.end()) return line;
  line.First = static_cast<int32_t>(first - lit.begin());
  line.Last = static_cast<int32_t>(lit.rend() - std::find(lit.rbegin(), lit.rend(), true)) - 1;
  line.Unlit = static_cast<int32_t>(std::count(first, lit.begin() + line.Last, false));
  return line;
}

TEST(FrequencyPlotTest, TheLineIsWholeAndPeaksWhereTheReadoutFindsIt) {
  struct Case {
    bool Logarithmic;
    qreal Ratio;
  };
  for (const Case c : {Case{false, 1}, Case{true, 1}, Case{false, 2}, Case{true, 2}}) {
    SCOPED_TRACE(testing::Message() << "log " << c.Logarithmic << " ratio " << c.Ratio);
    measure::AnalyserResult result;
    SetSpectrum(result, 200);  // about 2153 Hz
    app::FrequencyPlot plot;
    plot.resize(500, 300);
    plot.SetLogFrequency(c.Logarithmic);
    plot.Show(result);
    const QImage picture = plot.Picture(c.Ratio);
    const Line line = LineIn(picture);
    ASSERT_GE(line.First, 0);
    // From the plot's left edge (48) to its right (500 - 8), every pixel column.
    EXPECT_EQ(line.First, static_cast<int32_t>(48 * c.Ratio));
    EXPECT_EQ(line.Last, static_cast<int32_t>(492 * c.Ratio) - 1);
    EXPECT_EQ(line.Unlit, 0);
    const QString readout = plot.ReadoutAt((line.PeakColumn + 0.5) / c.Ratio);
    EXPECT_TRUE(readout.contains(QString::fromUtf8("A \u221220.0 dBV"))) << readout.toStdString();
  }
}

TEST(FrequencyPlotTest, ANewResultLeavesNothingOfTheLast) {
  measure::AnalyserResult result;
  SetSpectrum(result, 1500);
  app::FrequencyPlot plot;
  plot.resize(500, 300);
  plot.Show(result);
  const QImage first = plot.Picture(1);
  // The analyser fills the same result again for every buffer.
  SetSpectrum(result, 100);
  plot.Show(result);
  const QImage second = plot.Picture(1);
  EXPECT_NE(second, first);

  measure::AnalyserResult only;
  SetSpectrum(only, 100);
  app::FrequencyPlot fresh;
  fresh.resize(500, 300);
  fresh.Show(only);
  EXPECT_EQ(second, fresh.Picture(1));

  // A channel switched off takes its line away.
  result.A.On = false;
  plot.Show(result);
  EXPECT_EQ(LineIn(plot.Picture(1)).First, -1);
}

// Each label of the frequency axis whole within the picture at every rate of the time base: at
// 2 kHz the last one, 1 kHz at the right edge, once lost its last letter.
TEST(FrequencyPlotTest, EveryAxisLabelIsWholeAtEveryRate) {
  for (const uint32_t rate : {2000u, 4000u, 8000u, 11025u, 22050u, 44100u, 48000u, 96000u}) {
    for (const bool logarithmic : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, log " << logarithmic);
      measure::AnalyserResult result;
      SetSpectrum(result, 200);
      result.SampleRate = rate;
      app::FrequencyPlot plot;
      plot.resize(500, 300);
      plot.SetLogFrequency(logarithmic);
      plot.Show(result);
      const std::vector<app::FrequencyPlot::AxisLabel> labels = plot.AxisLabels(plot.size());
      ASSERT_GE(labels.size(), 2u);
      const QFontMetricsF metrics(QFont(plot.font().family(), 8));
      for (const app::FrequencyPlot::AxisLabel& label : labels) {
        EXPECT_GE(label.Box.left(), 46.0)
            << "clear of the level labels: " << label.Text.toStdString();
        EXPECT_LE(label.Box.right(), 500.0) << label.Text.toStdString();
        EXPECT_GE(label.Box.width(), metrics.horizontalAdvance(label.Text))
            << label.Text.toStdString();
      }
      if (rate == 2000 && !logarithmic) {
        EXPECT_EQ(labels.back().Text, "1 kHz");
      }
    }
  }
}

// Peak hold keeps the highest level each bin has had: a peak that has moved on stays drawn,
// dimmed, until the hold is switched off or cleared.
TEST(FrequencyPlotTest, PeakHoldKeepsWhereThePeakWas) {
  const QRgb held = QColor(scope::TraceColourA).darker(200).rgb();
  measure::AnalyserResult result;
  app::FrequencyPlot plot;
  plot.resize(500, 300);
  plot.SetPeakHold(true);
  SetSpectrum(result, 1500);
  plot.Show(result);
  SetSpectrum(result, 100);
  plot.Show(result);
  const Line dimmed = LineIn(plot.Picture(1), held);
  ASSERT_GE(dimmed.First, 0) << "the held line is drawn";
  EXPECT_NEAR(dimmed.PeakColumn, ColumnOf(1500), 3) << "where the first peak was";
  EXPECT_NEAR(LineIn(plot.Picture(1)).PeakColumn, ColumnOf(100), 3) << "the live line";

  // Cleared, the hold starts from the latest spectrum: of the two peaks held before, only the
  // latest one's stays when the peak moves on again.
  plot.ClearPeakHold();
  plot.Show(result);
  SetSpectrum(result, 700);
  plot.Show(result);
  EXPECT_NEAR(LineIn(plot.Picture(1), held).PeakColumn, ColumnOf(100), 3);
  plot.SetPeakHold(false);
  plot.Show(result);
  EXPECT_EQ(LineIn(plot.Picture(1), held).First, -1) << "off, nothing is held";
}

// A click puts the marker on the peak it was aimed at; the readout then gives the difference
// in frequency and level from it to the mouse, and the scale's unit names every level.
TEST(FrequencyPlotTest, TheMarkersGiveTheirDifference) {
  measure::AnalyserResult result;
  SetSpectrum(result, 100);                       // 1076.66 Hz at -20 dBV
  SetBand(result.A.Spectrum, 100, -21.0);         // with its peak in the band's middle
  result.A.Spectrum[100] = std::pow(10.0, -2.0);
  SetBand(result.A.Spectrum, 300, -60.0);         // 3229.98 Hz at -60 dBV
  result.A.Spectrum[300] = std::pow(10.0, -5.5);  // its peak, -55 dBV, in the band's middle
  app::FrequencyPlot plot;
  plot.resize(500, 300);
  app::FrequencyPlot::Scale scale;
  scale.Unit = "dBu";
  scale.Caption = "dBu per bin";
  scale.OffsetDb = {2.2, 0.0};
  plot.SetScale(scale);
  plot.Show(result);
  EXPECT_TRUE(plot.MarkerReadout(0).isEmpty());

  QTest::mouseClick(&plot, Qt::LeftButton, {}, QPoint(int(ColumnOf(300)) + 3, 150));
  ASSERT_TRUE(plot.MarkerHz(0));
  EXPECT_NEAR(*plot.MarkerHz(0), 300 * 44100.0 / 4096, 1e-9) << "on the peak, not beside it";
  EXPECT_EQ(plot.MarkerReadout(0), QString::fromUtf8("M1 3.23 kHz   A \u221252.8 dBu"));
  EXPECT_EQ(plot.DeltaAt(ColumnOf(100)), QString::fromUtf8("\u0394 \u22122.15 kHz   A +35.0 dB"));
  EXPECT_EQ(plot.ReadoutAt(ColumnOf(100)), QString::fromUtf8("1.08 kHz   A \u221217.8 dBu"));

  // The second marker: from then on the difference is between the two, wherever the mouse is.
  QTest::keyClick(&plot, Qt::Key_M);
  QTest::keyClick(&plot, Qt::Key_P);
  ASSERT_EQ(plot.ActiveMarker(), 1);
  EXPECT_EQ(plot.MarkerReadout(1), QString::fromUtf8("M2 1.08 kHz   A \u221217.8 dBu"));
  EXPECT_EQ(plot.DeltaAt(ColumnOf(700)),
            QString::fromUtf8("M2\u2212M1 \u22122.15 kHz   A +35.0 dB"));

  QTest::mouseClick(&plot, Qt::RightButton, {}, QPoint(200, 150));
  EXPECT_FALSE(plot.MarkerHz(1)) << "the right button takes the active one away";
  EXPECT_TRUE(plot.MarkerHz(0));
  QTest::keyClick(&plot, Qt::Key_M);
  QTest::keyClick(&plot, Qt::Key_Delete);
  EXPECT_FALSE(plot.MarkerHz(0));
  EXPECT_TRUE(plot.DeltaAt(ColumnOf(100)).isEmpty());
}

// The keys move the active marker by bins over the spectrum's whole range, on either axis.
TEST(FrequencyPlotTest, TheKeysMoveTheActiveMarker) {
  measure::AnalyserResult result;
  SetSpectrum(result, 100);
  result.A.Spectrum[100] = std::pow(10.0, -1.0);  // the highest peak, in the band's middle
  result.A.Spectrum[0] = 1.0;                     // a DC stronger than any tone
  app::FrequencyPlot plot;
  plot.resize(500, 300);
  plot.Show(result);
  struct Case {
    const char* name;
    bool logarithmic;
    std::optional<int32_t> from;  // the marker's bin before; none without one
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int32_t to;
  };
  // A tenth of 444 pixels is 44.4 pixels: 204.8 bins on the linear axis, a third of a decade on
  // the logarithmic one.
  const Case cases[] = {
      {"without a marker, it starts at the peak", false, std::nullopt, Qt::Key_Right, {}, 101},
      {"one bin down", false, 500, Qt::Key_Left, {}, 499},
      {"not below DC", false, 0, Qt::Key_Left, {}, 0},
      {"not above the last bin", false, Bins - 1, Qt::Key_Right, {}, Bins - 1},
      {"Shift: a tenth of the width", false, 500, Qt::Key_Right, Qt::ShiftModifier, 705},
      {"Page Down: a tenth down", false, 500, Qt::Key_PageDown, {}, 295},
      {"Page Up on the log axis: 10.8 Hz to 23 Hz", true, 1, Qt::Key_PageUp, {}, 2},
      {"Home on the linear axis: DC", false, 500, Qt::Key_Home, {}, 0},
      {"Home on the log axis: the first bin it shows", true, 500, Qt::Key_Home, {}, 1},
      {"End", false, 500, Qt::Key_End, {}, Bins - 1},
      {"P: the highest peak above DC", false, 1500, Qt::Key_P, {}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plot.SetLogFrequency(c.logarithmic);
    plot.SetMarker(c.from ? std::optional(*c.from * 44100.0 / 4096) : std::nullopt);
    QTest::keyClick(&plot, c.key, c.modifiers);
    ASSERT_TRUE(plot.MarkerHz(0));
    EXPECT_NEAR(*plot.MarkerHz(0) * 4096 / 44100.0, c.to, 1e-6);
  }
}

// The exported picture carries its legend under the plot: a swatch in each channel's colour
// and the choices in force.
TEST(FrequencyPlotTest, ThePictureWithLegendNamesTheChannelsAndTheChoices) {
  measure::AnalyserResult result;
  SetSpectrum(result, 100);
  result.B.On = true;
  result.B.Spectrum.assign(Bins, 1e-10);
  app::FrequencyPlot plot;
  plot.resize(500, 300);
  plot.SetLegend("Hann, 4096 points, average 1");
  plot.Show(result);
  for (const qreal ratio : {1.0, 2.0}) {
    const QImage picture = plot.PictureWithLegend(ratio);
    ASSERT_EQ(picture.width(), int(500 * ratio));
    ASSERT_GT(picture.height(), int(300 * ratio));
    EXPECT_EQ(picture.copy(0, 0, picture.width(), int(300 * ratio)), plot.Picture(ratio))
        << "the plot as the screen shows it";
    const QImage legend =
        picture.copy(0, int(300 * ratio), picture.width(), picture.height() - int(300 * ratio));
    int yellow = 0, aqua = 0, text = 0;
    for (int y = 0; y < legend.height(); ++y) {
      for (int x = 0; x < legend.width(); ++x) {
        const QRgb pixel = legend.pixel(x, y) & 0xffffff;
        yellow += pixel == (scope::TraceColourA & 0xffffff);
        aqua += pixel == (scope::TraceColourB & 0xffffff);
        text += pixel != 0 && pixel != (scope::TraceColourA & 0xffffff) &&
                pixel != (scope::TraceColourB & 0xffffff);
      }
    }
    EXPECT_GE(yellow, int(14 * 8 * ratio * ratio)) << "A's swatch";
    EXPECT_GE(aqua, int(14 * 8 * ratio * ratio)) << "B's swatch";
    EXPECT_GT(text, 200 * ratio) << "the names and the choices";
  }
}

// A readout's frequency to the bin's resolution, in kilohertz from 1 kHz as the number reads.
TEST(FrequencyPlotTest, ReadoutFrequenciesToTheResolutionOfABin) {
  struct Case {
    double Hertz;
    double Resolution;
    bool Signed;
    const char* Text;
  };
  for (const Case c :
       {Case{997.3, 0.67, false, "997.3 Hz"}, Case{999.99, 0.1, false, "1.0000 kHz"},
        Case{20010.7, 0.67, false, "20.0107 kHz"}, Case{1076.66, 10.77, false, "1.08 kHz"},
        Case{-2153.3, 10.77, true, "\u22122.15 kHz"}, Case{65, 10.77, true, "+65 Hz"},
        Case{0.0, 10.77, false, "0 Hz"}}) {
    EXPECT_EQ(app::ReadoutHertzText(c.Hertz, c.Resolution, c.Signed), QString::fromUtf8(c.Text))
        << c.Hertz;
  }
  // The level axis has the true minus of the readouts, and no minus on its zero.
  EXPECT_EQ(app::AxisLevelText(-140), QString::fromUtf8("\u2212140"));
  EXPECT_EQ(app::AxisLevelText(-0.0), "0");
  EXPECT_EQ(app::AxisLevelText(20), "20");
  EXPECT_EQ(app::WithTrueMinus("-0.5"), QString::fromUtf8("\u22120.5"));
  EXPECT_EQ(app::WithTrueMinus("0.5"), "0.5");
}

}  // namespace
