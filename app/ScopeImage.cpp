#include "app/ScopeImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace app {

ScopeImage::ScopeImage(QWidget* parent) : QWidget(parent), surface_(this) {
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

QPaintEngine* ScopeImage::paintEngine() const {
  return surface_.Active() ? nullptr : QWidget::paintEngine();
}

QRect ScopeImage::OnScreenImage(const QRect& pictureBox) const {
  const qreal scale = picture_.ScreenScale();
  if (scale == 1) return pictureBox;
  // The picture's pixels left <= x < right hold the screen's from floor(left * scale) up to
  // ceil(right * scale).
  const auto low = [scale](int at) { return static_cast<int>(std::floor(at * scale)); };
  const auto high = [scale](int at) { return static_cast<int>(std::ceil(at * scale)); };
  const QRect onScreen(QPoint(low(pictureBox.left()), low(pictureBox.top())),
                       QPoint(high(pictureBox.right() + 1) - 1, high(pictureBox.bottom() + 1) - 1));
  return onScreen & picture_.ScreenImage().rect();
}

void ScopeImage::ShowChanges() {
  const QRect changed = picture_.TakeChanged();
  if (changed.isEmpty()) return;
  if (!surface_.Active()) {
    // Qt rounds a box to whole device pixels, and at a scale like 1.25 a picture pixel's edge
    // falls inside one: the box is widened so that the screen pixels at its edges are repainted.
    const int margin = picture_.ScreenScale() != 1 ? 1 : 0;
    update(changed.adjusted(-margin, -margin, margin, margin));
    return;
  }
  // A hidden or minimised window gets the whole picture when it is shown again.
  if (surface_.Exposed()) ShowOnServer(OnScreenImage(changed));
}

void ScopeImage::ShowOnServer(const QRect& box) {
  const QImage& screen = picture_.ScreenImage();
  surface_.Show(screen.size(), box & screen.rect(), [&](QImage& image, const QRect& copied) {
    const auto width = static_cast<size_t>(copied.width());
    for (int y = copied.top(); y <= copied.bottom(); ++y) {
      std::memcpy(reinterpret_cast<QRgb*>(image.scanLine(y)) + copied.left(),
                  reinterpret_cast<const QRgb*>(screen.constScanLine(y)) + copied.left(),
                  width * sizeof(QRgb));
    }
  });
}

void ScopeImage::paintEvent(QPaintEvent* event) {
  const qreal scale = devicePixelRatioF();
  // reportedScale_ keeps repeated paints from reporting the same density again while the picture
  // still has its old scale.
  if (scale != picture_.ScreenScale() && scale != reportedScale_) {
    reportedScale_ = scale;
    emit ScreenScaleChanged(scale);
  }
  // Only the part asked for is drawn: a buffer's traces change a band of the picture.
  const QImage& image = picture_.ScreenImage();
  const QRectF part = event->rect();
  const qreal density = image.devicePixelRatio();
  // The source is in device pixels: at a density of 2, a part at (10, 20) of 30 x 40 is read from
  // (20, 40) as 60 x 80.
  const QRectF source(part.topLeft() * density, part.size() * density);
  if (surface_.Active()) {
    ShowOnServer(source.toAlignedRect() & image.rect());
    return;
  }
  QPainter painter(this);
  painter.drawImage(part, image, source);
}

void ScopeImage::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the widget cancels the click.
  if (!rect().contains(event->position().toPoint())) return;
  if (event->button() == Qt::LeftButton) emit Clicked();
  if (event->button() == Qt::RightButton) emit MenuRequested(event->globalPosition().toPoint());
}

}  // namespace app
