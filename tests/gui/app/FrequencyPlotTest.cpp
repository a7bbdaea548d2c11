// The spectrum's lines are set into a picture of their own, a run of rows per pixel column:
// the line must stay whole across the plot on either axis and at 2x, the peak must be where the
// mouse readout finds it, and a new result must leave nothing of the last one.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/FrequencyPlot.h"
#include "scope/TraceColours.h"

namespace {

// Channel A alone: a floor at -120 dBV with a band at -20 dBV around the given bin.
void SetSpectrum(AnalyserResult& result, int32_t peakBin) {
  result.SampleRate = 44100;
  result.Calibrated = true;
  result.A.On = true;
  result.B.On = false;
  result.A.Spectrum.assign(static_cast<size_t>(BinsOf(result.Points)), 1e-12);
  for (int32_t k = std::max(0, peakBin - 4); k <= std::min(BinsOf(result.Points) - 1, peakBin + 4);
       ++k) {
    result.A.Spectrum[static_cast<size_t>(k)] = 1e-2;
  }
}

struct Line {
  int32_t First = -1;  // the first and last columns the line lights
  int32_t Last = -1;
  int32_t Unlit = 0;        // columns between them without a pixel of it
  int32_t PeakColumn = -1;  // the middle of the columns that reach its highest row
};

Line LineIn(const QImage& picture) {
  const QRgb yellow = QColor(TraceColourA).rgb();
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
    AnalyserResult result;
    SetSpectrum(result, 200);  // about 2153 Hz
    FrequencyPlot plot;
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
    EXPECT_TRUE(readout.contains("A -20.0 dBV")) << readout.toStdString();
  }
}

TEST(FrequencyPlotTest, ANewResultLeavesNothingOfTheLast) {
  AnalyserResult result;
  SetSpectrum(result, 1500);
  FrequencyPlot plot;
  plot.resize(500, 300);
  plot.Show(result);
  const QImage first = plot.Picture(1);
  // The analyser fills the same result again for every buffer.
  SetSpectrum(result, 100);
  plot.Show(result);
  const QImage second = plot.Picture(1);
  EXPECT_NE(second, first);

  AnalyserResult only;
  SetSpectrum(only, 100);
  FrequencyPlot fresh;
  fresh.resize(500, 300);
  fresh.Show(only);
  EXPECT_EQ(second, fresh.Picture(1));

  // A channel switched off takes its line away.
  result.A.On = false;
  plot.Show(result);
  EXPECT_EQ(LineIn(plot.Picture(1)).First, -1);
}

}  // namespace
