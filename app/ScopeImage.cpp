#include "app/ScopeImage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

#include "platform/screen/X11ShmImage.h"

namespace {

xcb_connection_t* XConnection() {
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

ScopeImage::ScopeImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (XConnection() != nullptr) {
    // A window of its own, so that Qt leaves its pixels to us; its parents become windows
    // too, their siblings need not.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    onServer_ = true;
  }
}

ScopeImage::~ScopeImage() = default;

void ScopeImage::SetHint(const QString& hint) {
  hint_ = hint;
  setToolTip(showHint_ ? hint_ : QString());
}

void ScopeImage::SetShowHint(bool show) {
  showHint_ = show;
  setToolTip(showHint_ ? hint_ : QString());
}

QPaintEngine* ScopeImage::paintEngine() const {
  return onServer_ ? nullptr : QWidget::paintEngine();
}

QRect ScopeImage::OnScreenImage(const QRect& pictureBox) const {
  const qreal scale = picture_.ScreenScale();
  if (scale == 1) return pictureBox;
  const int fringe = Canvas::ScreenFringe;
  const QRectF widened = QRectF(pictureBox.adjusted(-fringe, -fringe, fringe, fringe));
  const QRect onScreen(QPoint(static_cast<int>(std::floor(widened.left() * scale)),
                              static_cast<int>(std::floor(widened.top() * scale))),
                       QPoint(static_cast<int>(std::ceil(widened.right() * scale)),
                              static_cast<int>(std::ceil(widened.bottom() * scale))));
  return onScreen & picture_.ScreenImage().rect();
}

void ScopeImage::ShowChanges() {
  const QRect changed = picture_.TakeChanged(runs_);
  if (changed.isEmpty()) return;
  if (!onServer_) {
    const int fringe = picture_.ScreenScale() != 1 ? Canvas::ScreenFringe : 0;
    update(changed.adjusted(-fringe, -fringe, fringe, fringe));
    return;
  }
  // A hidden or minimised window gets the whole picture when it is shown again.
  if (windowHandle() == nullptr || !windowHandle()->isExposed()) return;
  const QRect box = OnScreenImage(changed);
  parts_.clear();
  for (const Canvas::ColumnRun& run : runs_) parts_.emplace_back(run.X, run.Top, 1, run.Bottom - run.Top);
  if (parts_.empty()) parts_.push_back(box);
  if (!ShowOnServer(parts_, box)) update(changed);
}

bool ScopeImage::ShowOnServer(std::span<const QRect> parts, const QRect& box) {
  const QImage& image = picture_.ScreenImage();
  if (!serverImage_ || serverImage_->Size() != image.size()) {
    serverImage_.reset();
    serverImage_ = X11ShmImage::Create(XConnection(), static_cast<uint32_t>(winId()), image.size());
    if (!serverImage_) {
      onServer_ = false;
      setAttribute(Qt::WA_PaintOnScreen, false);
      return false;
    }
    // A new image holds nothing yet.
    const QRect whole = image.rect();
    serverImage_->Show(image, std::span<const QRect>(&whole, 1), whole);
    return true;
  }
  serverImage_->Show(image, parts, box);
  return true;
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
  if (onServer_) {
    const QRect onScreen = source.toAlignedRect() & image.rect();
    // Refused, the picture is painted through Qt from the next paint on.
    if (!ShowOnServer(std::span<const QRect>(&onScreen, 1), onScreen)) update();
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
