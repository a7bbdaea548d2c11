// The way of an X server that shares memory with us: the widget a window of its own, its
// pixels put there by the server from the shared memory.
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "app/ServerSurfaceWays.h"
#include "platform/screen/X11ShmImage.h"

namespace app {

namespace {

class X11 : public ServerSurface::Way {
 public:
  X11(QWidget* widget, xcb_connection_t* connection) : widget_(widget), connection_(connection) {}

  bool Exposed() const override {
    const QWindow* window = widget_->windowHandle();
    return window != nullptr && window->isExposed();
  }

  bool Show(QSize size, const QRect& box, const ServerSurface::Draw& draw,
            std::string* reason) override {
    QImage* image = Image(static_cast<uint32_t>(widget_->winId()), size);
    if (image == nullptr) {
      *reason = "The X server shares no memory for the picture: it is painted through Qt";
      return false;
    }
    image_->WaitForServer();
    draw(*image, box);
    image_->Show(box);
    return true;
  }

 private:
  // The widget's memory shared with the X server, made anew for another size; null when the
  // server refuses it.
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

  QWidget* widget_;
  xcb_connection_t* connection_;
  std::unique_ptr<screen::X11ShmImage> image_;
  QImage drawn_;  // the shared memory, as the image that is drawn in
};

}  // namespace

std::unique_ptr<ServerSurface::Way> X11Way(QWidget* widget, std::string*) {
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return nullptr;
  // What the widgets asked of the server in a turn of the event loop leaves at its end.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   widget, [connection] { screen::X11ShmImage::Flush(connection); });
  // A window of its own; its parents become windows too, their siblings need not.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  widget->setAttribute(Qt::WA_NativeWindow);
  widget->setAttribute(Qt::WA_PaintOnScreen);
  // Nor does Qt fill the window's background: what the widget draws for the server is all it
  // shows.
  widget->setAttribute(Qt::WA_NoSystemBackground);
  return std::make_unique<X11>(widget, connection);
}

}  // namespace app
