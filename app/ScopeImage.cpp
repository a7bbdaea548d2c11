#include "app/ScopeImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

ScopeImage::ScopeImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScopeImage::SetHint(const QString& hint) {
  hint_ = hint;
  setToolTip(showHint_ ? hint_ : QString());
}

void ScopeImage::SetShowHint(bool show) {
  showHint_ = show;
  setToolTip(showHint_ ? hint_ : QString());
}

void ScopeImage::ShowChanges() {
  const QRect changed = picture_.TakeChanged();
  if (changed.isEmpty()) return;
  const int fringe = picture_.ScreenScale() != 1 ? Canvas::ScreenFringe : 0;
  update(changed.adjusted(-fringe, -fringe, fringe, fringe));
}

void ScopeImage::paintEvent(QPaintEvent* event) {
  const qreal scale = devicePixelRatioF();
  if (scale != picture_.ScreenScale() && scale != reportedScale_) {
    reportedScale_ = scale;
    emit ScreenScaleChanged(scale);
  }
  // Only the part asked for is drawn: a buffer's traces change a band of the picture.
  const QImage& image = picture_.ScreenImage();
  const QRectF part = event->rect();
  const qreal density = image.devicePixelRatio();
  QPainter painter(this);
  painter.drawImage(part, image,
                    QRectF(part.topLeft() * density, part.size() * density));
}

void ScopeImage::mouseReleaseEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) return;
  if (event->button() == Qt::LeftButton) emit Clicked();
  if (event->button() == Qt::RightButton) emit MenuRequested(event->globalPosition().toPoint());
}
