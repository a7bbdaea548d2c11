#pragma once

#include <optional>
#include <vector>

#include "app/CursorPlot.h"
#include "measure/StepResponse.h"

namespace app {

// The response of a sweep against a logarithmic frequency axis: gain in dB on the left scale,
// phase in degrees on the right, the reference sweep dashed when one is stored and shown, the
// −3 dB points marked, and where the pointer stands the step nearest it read out.
class ResponsePlot : public CursorPlot {
  Q_OBJECT
 public:
  explicit ResponsePlot(QWidget* parent = nullptr);

  void SetRange(double f1, double f2);
  void SetPoints(std::vector<measure::ResponsePoint> points);
  void SetReference(std::vector<measure::ResponsePoint> reference);
  // The readout's text for the step nearest the frequency; empty without one.
  QString Readout(double hertz) const;
  std::vector<double> DropMarks() const { return measure::GainDropFrequencies(points_, 3.0); }

  QSize sizeHint() const override { return {720, 420}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF Area() const override;
  double X(double hertz) const override;
  double At(double x) const override;

  double f1_ = 20.0;
  double f2_ = 20000.0;
  std::vector<measure::ResponsePoint> points_;
  std::vector<measure::ResponsePoint> reference_;
};

}  // namespace app
