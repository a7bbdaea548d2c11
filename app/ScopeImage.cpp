#include "app/ScopeImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "platform/screen/X11ShmImage.h"

ScopeImage::ScopeImage(QWidget* parent) : QWidget(parent), surface_(this) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ScopeImage::~ScopeImage() {
  // The picture leaves the shared memory before that goes.
  if (DrawnOnServer()) picture_.DrawInOwnPixels();
}

bool ScopeImage::DrawnOnServer() const {
  const X11ShmImage* image = surface_.Current();
  return image != nullptr &&
         picture_.Image().constBits() == reinterpret_cast<const uchar*>(image->Pixels());
}

void ScopeImage::SetHint(const QString& hint) {
  hint_ = hint;
  setToolTip(showHint_ ? hint_ : QString());
}

void ScopeImage::SetShowHint(bool show) {
  showHint_ = show;
  setToolTip(showHint_ ? hint_ : QString());
}

Canvas& ScopeImage::Picture() {
  if (X11ShmImage* image = surface_.Current()) image->WaitForServer();
  return picture_;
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
  const bool atScale1 = picture_.ScreenScale() == 1;
  const QSize size = atScale1 ? QSize(static_cast<int>(Canvas::OwnRowPixels()), Canvas::Size)
                              : picture_.ScreenImage().size();
  if (DrawnOnServer() && (!atScale1 || surface_.Current()->Size() != size)) {
    picture_.DrawInOwnPixels();
  }
  X11ShmImage* image = surface_.Image(size);
  if (image == nullptr) return;
  image->WaitForServer();
  if (atScale1) {
    if (!DrawnOnServer()) picture_.DrawIn(image->Pixels(), size.width());
  } else {
    // The sharp screen copy is drawn apart from the picture: its changed box is copied over.
    const QImage& screen = picture_.ScreenImage();
    const QRect copied = box & screen.rect();
    const auto width = static_cast<size_t>(copied.width());
    for (int y = copied.top(); y <= copied.bottom(); ++y) {
      std::memcpy(image->Pixels() + static_cast<ptrdiff_t>(y) * screen.width() + copied.left(),
                  reinterpret_cast<const QRgb*>(screen.constScanLine(y)) + copied.left(),
                  width * sizeof(QRgb));
    }
  }
  image->Show(box);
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
  const QRectF source(part.topLeft() * density, part.size() * density);
  if (surface_.Active()) {
    ShowOnServer(source.toAlignedRect() & image.rect());
    return;
  }
  QPainter painter(this);
  painter.drawImage(part, image, source);
}

void ScopeImage::mouseReleaseEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) return;
  if (event->button() == Qt::LeftButton) emit Clicked();
  if (event->button() == Qt::RightButton) emit MenuRequested(event->globalPosition().toPoint());
}
