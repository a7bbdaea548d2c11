#pragma once

#include <QWidget>
#include <optional>

class QPainter;

namespace app {

// A plot that follows the pointer along its horizontal axis: where the pointer stands inside the
// plot's area, in the axis's own unit, for the plot's readout and a dashed line across it.
class CursorPlot : public QWidget {
 protected:
  explicit CursorPlot(QWidget* parent);

  // The plot's area, and its axis between a place on it and the widget's x.
  virtual QRectF Area() const = 0;
  virtual double X(double at) const = 0;
  virtual double At(double x) const = 0;

  const std::optional<double>& Cursor() const { return cursor_; }
  void DrawCursor(QPainter& painter, const QColor& colour) const;

  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::optional<double> cursor_;
};

}  // namespace app
