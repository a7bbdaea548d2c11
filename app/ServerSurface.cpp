#include "app/ServerSurface.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/screen/X11ShmImage.h"

namespace {

xcb_connection_t* XConnection() {
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

ServerSurface::ServerSurface(QWidget* widget) : widget_(widget) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return;
  // What the widgets asked of the server in a turn of the event loop leaves at its end.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   widget_, [connection] { X11ShmImage::Flush(connection); });
  // A window of its own; its parents become windows too, their siblings need not.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  widget_->setAttribute(Qt::WA_NativeWindow);
  widget_->setAttribute(Qt::WA_PaintOnScreen);
  // Nor does Qt fill the window's background: what the widget draws for the server is all it
  // shows.
  widget_->setAttribute(Qt::WA_NoSystemBackground);
  active_ = true;
}

ServerSurface::~ServerSurface() = default;

bool ServerSurface::Exposed() const {
  const QWindow* window = widget_->windowHandle();
  return window != nullptr && window->isExposed();
}

X11ShmImage* ServerSurface::Image(QSize size) {
  if (!active_) return nullptr;
  if (image_ && image_->Size() == size) return image_.get();
  image_.reset();
  image_ = X11ShmImage::Create(XConnection(), static_cast<uint32_t>(widget_->winId()), size);
  if (!image_) {
    active_ = false;
    widget_->setAttribute(Qt::WA_PaintOnScreen, false);
    widget_->setAttribute(Qt::WA_NoSystemBackground, false);
    widget_->update();
  }
  return image_.get();
}
