#pragma once

#include <optional>
#include <vector>

#include "app/CursorPlot.h"
#include "measure/StepResponse.h"

namespace app {

// B's distortion along a sweep, THD+N and THD in % on a logarithmic scale: against frequency
// (a logarithmic axis) for a frequency sweep, against the level played (in dBFS) for a level
// sweep, where the level at which THD+N passes 1 % is marked as where the device under test
// starts to clip. Where the pointer stands the step nearest it is read out.
class DistortionPlot : public CursorPlot {
  Q_OBJECT
 public:
  enum class Axis { Frequency, Level };

  explicit DistortionPlot(QWidget* parent = nullptr);

  void SetAxis(Axis axis, double low, double high);
  // Each point with its place on the axis: its frequency, or the level it was played at.
  void SetPoints(std::vector<double> at, std::vector<measure::ResponsePoint> points);
  QString Readout(double at) const;
  // The level at which THD+N passes 1 %, on a level sweep that reaches it.
  std::optional<double> ClipMark() const;

  QSize sizeHint() const override { return {720, 420}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF Area() const override;
  double X(double at) const override;
  double At(double x) const override;
  QString AxisText(double at) const;

  Axis axis_ = Axis::Frequency;
  double low_ = 20.0;
  double high_ = 20000.0;
  std::vector<double> at_;
  std::vector<measure::ResponsePoint> points_;
};

}  // namespace app
