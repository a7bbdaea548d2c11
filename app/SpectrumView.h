#pragma once

#include <QWidget>

#include "measure/Analyser.h"

// The spectra of both channels in their trace colours: frequency across (linear, or
// logarithmic from the first bin), level up in dBV, a marker at each fundamental and, under the
// mouse, the frequency and the levels there. Painted at the screen's pixel ratio.
class SpectrumView : public QWidget {
  Q_OBJECT
 public:
  explicit SpectrumView(QWidget* parent = nullptr);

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
  void Paint(QPainter& painter, QSize size) const;
  QRectF Plot(QSize size) const;
  double FrequencyAt(double x, const QRectF& plot) const;
  double XOf(double hertz, const QRectF& plot) const;
  double LowestHertz() const;
  double Nyquist() const;

  const AnalyserResult* result_ = nullptr;
  bool logarithmic_ = false;
  double topDb_ = 0.0;
  std::optional<double> mouseX_;
};
