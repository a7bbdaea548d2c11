#pragma once

#include <QImage>
#include <QStaticText>
#include <QWidget>
#include <array>
#include <vector>

#include "measure/Analyser.h"

// The spectra of both channels in their trace colours: frequency across (linear, or
// logarithmic from the first bin), level up in dBV, a marker at each fundamental and, under the
// mouse, the frequency and the levels there. Painted at the screen's pixel ratio.
class FrequencyPlot : public QWidget {
  Q_OBJECT
 public:
  explicit FrequencyPlot(QWidget* parent = nullptr);

  void Show(const AnalyserResult& result);
  void SetLogFrequency(bool logarithmic);
  bool LogFrequency() const { return logarithmic_; }
  // The picture as the screen shows it, at the given pixel ratio.
  QImage Picture(qreal pixelRatio) const;
  // What the readout says with the mouse at x (in the widget's pixels); empty off the plot.
  QString ReadoutAt(double x) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Paint(QPainter& painter, QSize size, qreal pixelRatio) const;
  void PaintGraticule(QPainter& painter, QSize size) const;
  // The grid and its labels, drawn again only when the size, the pixel ratio, the scale, the
  // axis, the rate or the unit change; and each bin's pixel column on the same terms.
  const QImage& Graticule(QSize size, qreal pixelRatio) const;
  // The graticule with the spectra's lines, drawn again for a new result or graticule.
  const QImage& Traces(QSize size, qreal pixelRatio) const;
  void DrawSpectrum(const PowerSpectrum& spectrum, QRgb colour, QSize size,
                    qreal pixelRatio) const;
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

  const AnalyserResult* result_ = nullptr;
  bool logarithmic_ = false;
  double topDb_ = 0.0;
  std::optional<double> mouseX_;
  struct GraticuleKey {
    QSize Size;
    qreal PixelRatio = 0.0;
    double TopDb = 0.0;
    bool Logarithmic = false;
    uint32_t SampleRate = 0;
    bool Calibrated = false;
    int32_t Points = ShortestTransform;
    bool operator==(const GraticuleKey&) const = default;
  };
  mutable GraticuleKey graticuleKey_;
  mutable QImage graticule_;
  mutable std::vector<int32_t> columns_;  // per bin the pixel column of the plot it falls in
  mutable std::array<QStaticText, 2> markerLabels_;  // A's and B's, or B's alone first
  mutable QImage traces_;
  mutable bool tracesStale_ = true;
};
