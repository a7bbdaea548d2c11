#include "app/ScopeImage.h"

#include <QMouseEvent>
#include <QPainter>

ScopeImage::ScopeImage(QWidget* parent)
    : QWidget(parent), picture_(512, 512, QImage::Format_RGB32) {
  picture_.fill(Qt::black);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScopeImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void ScopeImage::SetHint(const QString& hint) {
  hint_ = hint;
  setToolTip(showHint_ ? hint_ : QString());
}

void ScopeImage::SetShowHint(bool show) {
  showHint_ = show;
  setToolTip(showHint_ ? hint_ : QString());
}

void ScopeImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void ScopeImage::mouseReleaseEvent(QMouseEvent* event) {
  if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) &&
      rect().contains(event->position().toPoint())) {
    emit Clicked();
  }
}
