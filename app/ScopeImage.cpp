#include "app/ScopeImage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <cstring>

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

ScopeImage::~ScopeImage() {
  // The picture leaves the shared memory before that goes.
  if (serverImage_ && picture_.Image().constBits() ==
                          reinterpret_cast<const uchar*>(serverImage_->Pixels())) {
    picture_.DrawInOwnPixels();
  }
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
  if (serverImage_) serverImage_->WaitForServer();
  return picture_;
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
  const QRect changed = picture_.TakeChanged();
  if (changed.isEmpty()) return;
  if (!onServer_) {
    const int fringe = picture_.ScreenScale() != 1 ? Canvas::ScreenFringe : 0;
    update(changed.adjusted(-fringe, -fringe, fringe, fringe));
    return;
  }
  // A hidden or minimised window gets the whole picture when it is shown again.
  if (windowHandle() == nullptr || !windowHandle()->isExposed()) return;
  if (!ShowOnServer(OnScreenImage(changed))) update();
}

bool ScopeImage::ServerImageReady() {
  const bool atScale1 = picture_.ScreenScale() == 1;
  const QSize size = atScale1 ? QSize(static_cast<int>(Canvas::OwnRowPixels()), Canvas::Size)
                              : picture_.ScreenImage().size();
  const bool drawnThere =
      serverImage_ && picture_.Image().constBits() ==
                          reinterpret_cast<const uchar*>(serverImage_->Pixels());
  if (serverImage_ && serverImage_->Size() == size && drawnThere == atScale1) return true;
  if (drawnThere) picture_.DrawInOwnPixels();
  serverImage_.reset();
  serverImage_ = X11ShmImage::Create(XConnection(), static_cast<uint32_t>(winId()), size);
  if (!serverImage_) {
    onServer_ = false;
    setAttribute(Qt::WA_PaintOnScreen, false);
    return false;
  }
  if (atScale1) picture_.DrawIn(serverImage_->Pixels(), size.width());
  return true;
}

bool ScopeImage::ShowOnServer(const QRect& box) {
  if (!ServerImageReady()) return false;
  if (picture_.ScreenScale() != 1) {
    // The sharp screen copy is drawn apart from the picture: its changed box is copied over.
    serverImage_->WaitForServer();
    const QImage& image = picture_.ScreenImage();
    const QRect copied = box & image.rect();
    const auto width = static_cast<size_t>(copied.width());
    for (int y = copied.top(); y <= copied.bottom(); ++y) {
      std::memcpy(serverImage_->Pixels() + static_cast<ptrdiff_t>(y) * image.width() + copied.left(),
                  reinterpret_cast<const QRgb*>(image.constScanLine(y)) + copied.left(),
                  width * sizeof(QRgb));
    }
  }
  serverImage_->Show(box);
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
    // Refused, the picture is painted through Qt from the next paint on.
    if (!ShowOnServer(source.toAlignedRect() & image.rect())) update();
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
