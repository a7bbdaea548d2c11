/*
 * Keeps the pointer's place as a value on the axis, not a pixel, so that DrawCursor finds the line
 * again through X after a resize.
 */
#include "app/CursorPlot.h"

#include <QMouseEvent>
#include <QPainter>

namespace app {

// Without tracking, Qt sends move events only while a button is held.
CursorPlot::CursorPlot(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CursorPlot::DrawCursor(QPainter& painter, const QColor& colour) const {
  if (!cursor_) return;
  const QRectF area = Area();
  painter.setPen(QPen(colour, 1, Qt::DashLine));
  painter.drawLine(QPointF(X(*cursor_), area.top()), QPointF(X(*cursor_), area.bottom()));
}

void CursorPlot::mouseMoveEvent(QMouseEvent* event) {
  const QRectF area = Area();
  const double x = event->position().x();
  cursor_ = x >= area.left() && x <= area.right() ? std::optional(At(x)) : std::nullopt;
  update();
}

void CursorPlot::leaveEvent(QEvent*) {
  cursor_.reset();
  update();
}

}  // namespace app
