#pragma once

#include <QImage>
#include <QStaticText>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "measure/Analyser.h"

namespace app {

// The spectra of both channels in their trace colours: frequency across (linear, or
// logarithmic from the first bin), level up on the chosen scale, a marker at each fundamental
// and its harmonics, optionally the highest level each bin has reached (peak hold), and two
// markers placed by a click or moved by the keys (the plot takes the focus for them); under
// the mouse, the frequency and the levels there; the markers' levels and the difference
// between them, or from the one marker to the mouse. Painted at the screen's pixel ratio.
class FrequencyPlot : public QWidget {
  Q_OBJECT
 public:
  // How a bin's power reads: its level in dB re the readout's unit (1 V or 1 count) plus each
  // channel's offset, in Unit; Caption names the axis ("dBV per bin", "dBu/√Hz").
  struct Scale {
    QString Unit = "dBV";
    QString Caption = "dBV per bin";
    std::array<double, 2> OffsetDb{};  // A's and B's
    bool operator==(const Scale&) const = default;
  };

  explicit FrequencyPlot(QWidget* parent = nullptr);

  void Show(const measure::AnalyserResult& result);
  void SetLogFrequency(bool logarithmic);
  bool LogFrequency() const { return logarithmic_; }
  void SetScale(const Scale& scale);
  // The choices in force, for the legend under an exported picture ("Hann, 4096 points, ...").
  void SetLegend(const QString& choices);
  // Peak hold keeps, per bin, the highest level since it was switched on or last started anew.
  void SetPeakHold(bool on);
  void ClearPeakHold();
  // Two markers, M1 and M2, each on a bin; the keys and the mouse move the active one.
  static constexpr int MarkerCount = 2;
  // Puts the active marker on the bin nearest to hertz; none takes it away.
  void SetMarker(std::optional<double> hertz);
  std::optional<double> MarkerHz(int marker) const { return markers_[marker]; }
  int ActiveMarker() const { return active_; }
  void SetActiveMarker(int marker);
  // The picture as the screen shows it, at the given pixel ratio.
  QImage Picture(qreal pixelRatio) const;
  // The picture with the legend under it: the channels' colours, the choices and the rate.
  QImage PictureWithLegend(qreal pixelRatio) const;
  // The frequency axis's labels and where they stand in a picture of that size: each whole
  // within the picture.
  struct AxisLabel {
    QRectF Box;
    QString Text;
  };
  std::vector<AxisLabel> AxisLabels(QSize size) const;
  // What the readout says with the mouse at x (in the widget's pixels); empty off the plot.
  QString ReadoutAt(double x) const;
  // A marker's frequency and levels; empty without it.
  QString MarkerReadout(int marker) const;
  // With both markers, the difference from M1 to M2; with one, from it to the mouse at x;
  // empty off the plot or without a marker.
  QString DeltaAt(double x) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Paint(QPainter& painter, QSize size, qreal pixelRatio) const;
  void PaintGraticule(QPainter& painter, QSize size) const;
  // The frequencies of the axis's lines; the ones that get a label.
  std::vector<double> Marks() const;
  bool Labelled(double hertz) const;
  void PaintMarkers(QPainter& painter, const QRectF& plot) const;
  void PaintReadouts(QPainter& painter, const QRectF& plot) const;
  // The grid and its labels, drawn again only when the size, the pixel ratio, the scale, the
  // axis, the rate or the unit change; and each bin's pixel column on the same terms.
  const QImage& Graticule(QSize size, qreal pixelRatio) const;
  // The graticule with the spectra's lines, drawn again for a new result or graticule.
  const QImage& Traces(QSize size, qreal pixelRatio) const;
  void DrawSpectrum(const measure::PowerSpectrum::value_type* spectrum, double offsetDb,
                    QRgb colour, QSize size, qreal pixelRatio) const;
  // What a new result repaints: the plot and its markers, not the labels beside it.
  QRect Changing() const;
  QRectF Plot(QSize size) const;
  // The plot in the picture's pixels at that ratio.
  QRect PlotPixels(QSize size, qreal pixelRatio) const;
  double FrequencyAt(double x, const QRectF& plot) const;
  double XOf(double hertz, const QRectF& plot) const;
  double YOf(double db, const QRectF& plot) const;
  double LowestHertz() const;
  double Nyquist() const;
  // The spectrum's bins and the frequency of one: the length of the transform is the result's.
  int32_t Bins() const;
  double BinHertzOf(int32_t bin) const;
  int32_t BinOf(double hertz) const;
  // The channel is on and its spectrum there: a longer transform has none until its frames
  // are in.
  bool Drawn(int channel) const;
  static const measure::AnalyserChannel& ChannelOf(const measure::AnalyserResult& result,
                                                   int channel) {
    return channel == 0 ? result.A : result.B;
  }
  // A channel's level of bin k on the scale, and as text.
  double LevelOf(int channel, int32_t bin) const;
  QString LevelsAt(int32_t bin, const QString& unit, const std::optional<int32_t>& from) const;
  // The strongest bin of the channels on within a few pixels of x: where a click puts the
  // marker, so that it lands on the peak it was aimed at.
  int32_t PeakNear(double x, const QRectF& plot) const;
  // The strongest bin above DC of the channels on, where a key puts the marker.
  int32_t HighestPeak() const;
  // The bin the active marker moves from: its own, else the other marker's, else the peak.
  int32_t MarkerBin() const;
  // The bin a tenth of the plot's width away, on its axis, and at least one bin.
  int32_t PageFrom(int32_t bin, int direction) const;

  const measure::AnalyserResult* result_ = nullptr;
  bool logarithmic_ = false;
  Scale scale_;
  QString legend_;
  double topDb_ = 0.0;
  std::optional<double> mouseX_;
  std::array<std::optional<double>, MarkerCount> markers_;  // M1's and M2's
  int active_ = 0;
  bool peakHold_ = false;
  std::array<std::vector<measure::PowerSpectrum::value_type>, 2>
      held_;  // A's and B's highest powers; empty while off
  uint32_t heldRate_ = 0;
  int32_t heldPoints_ = 0;
  struct GraticuleKey {
    QSize Size;
    qreal PixelRatio = 0.0;
    double TopDb = 0.0;
    bool Logarithmic = false;
    uint32_t SampleRate = 0;
    QString Caption;
    bool operator==(const GraticuleKey&) const = default;
  };
  mutable GraticuleKey graticuleKey_;
  mutable QImage graticule_;
  mutable std::vector<int32_t> columns_;  // per bin the pixel column of the plot it falls in
  mutable std::array<QStaticText, 2> markerLabels_;  // A's and B's, or B's alone first
  mutable QImage traces_;
  mutable bool tracesStale_ = true;
};

}  // namespace app
