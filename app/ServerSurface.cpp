#include "app/ServerSurface.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/screen/X11ShmImage.h"

namespace app {

// The widget's memory shared with the X server, made anew for another size.
class ServerSurface::Shared {
 public:
  explicit Shared(xcb_connection_t* connection) : connection_(connection) {}

  // Null when the server refuses it.
  QImage* Image(uint32_t window, QSize size) {
    if (image_ && image_->Size() == size) return &drawn_;
    drawn_ = QImage();
    image_ = screen::X11ShmImage::Create(connection_, window, size);
    if (!image_) return nullptr;
    drawn_ = QImage(reinterpret_cast<uchar*>(image_->Pixels()), size.width(), size.height(),
                    static_cast<qsizetype>(size.width() * qsizetype{sizeof(QRgb)}),
                    QImage::Format_RGB32);
    return &drawn_;
  }
  screen::X11ShmImage& Current() { return *image_; }

 private:
  xcb_connection_t* connection_;
  std::unique_ptr<screen::X11ShmImage> image_;
  QImage drawn_;  // the shared memory, as the image that is drawn in
};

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
                   widget_, [connection] { screen::X11ShmImage::Flush(connection); });
  // A window of its own; its parents become windows too, their siblings need not.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  widget_->setAttribute(Qt::WA_NativeWindow);
  widget_->setAttribute(Qt::WA_PaintOnScreen);
  // Nor does Qt fill the window's background: what the widget draws for the server is all it
  // shows.
  widget_->setAttribute(Qt::WA_NoSystemBackground);
  shared_ = std::make_unique<Shared>(connection);
}

ServerSurface::~ServerSurface() = default;

bool ServerSurface::Exposed() const {
  const QWindow* window = widget_->windowHandle();
  return window != nullptr && window->isExposed();
}

bool ServerSurface::Show(QSize size, const QRect& box, const Draw& draw) {
  if (!shared_) return false;
  QImage* image = shared_->Image(static_cast<uint32_t>(widget_->winId()), size);
  if (image == nullptr) {
    shared_.reset();
    widget_->setAttribute(Qt::WA_PaintOnScreen, false);
    widget_->setAttribute(Qt::WA_NoSystemBackground, false);
    widget_->update();
    return false;
  }
  shared_->Current().WaitForServer();
  draw(*image);
  shared_->Current().Show(box);
  return true;
}

}  // namespace app
