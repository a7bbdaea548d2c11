// The way of a Wayland compositor: the widget a sub-surface of the window's surface, drawn in
// memory shared with the compositor (platform/screen/wayland). Qt knows nothing of it: the
// widget stays a widget of the window, whose pixels under it nobody sees.
#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <algorithm>

#include "app/ServerSurfaceWays.h"
#include "platform/screen/wayland/WaylandSubsurface.h"

namespace app {

namespace {

// How soon a change the compositor had no free buffer for is tried again.
constexpr int BusyRetryMs = 10;

class Wayland : public QObject, public ServerSurface::Way {
 public:
  Wayland(QWidget* widget, std::shared_ptr<screen::WaylandClient> client)
      : widget_(widget), client_(std::move(client)) {
    widget_->installEventFilter(this);
  }

  bool Exposed() const override {
    const QWindow* window = widget_->window()->windowHandle();
    return window != nullptr && window->isExposed();
  }

  bool Show(QSize size, const QRect& box, const ServerSurface::Draw& draw,
            std::string* reason) override {
    QWindow* window = widget_->window()->windowHandle();
    if (window == nullptr || window->handle() == nullptr) return true;
    auto* parent = static_cast<wl_surface*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
    if (parent == nullptr) {
      // Not on the screen: the window's surface comes with its next showing, and a paint with
      // it. On the screen without one Qt tells of, the widget is Qt's to paint.
      if (!window->isExposed()) return true;
      Retire();
      *reason = "Qt tells of no Wayland surface of the window: the pictures are painted through Qt";
      return false;
    }
    if (parent != parent_) {
      surface_.reset();
      surface_ = std::make_unique<screen::WaylandSubsurface>(client_, parent);
      parent_ = parent;
    }
    // The window's surface takes buffers of whole device pixels per surface pixel (the screen's
    // scale); Qt's own factor on top of it, if any, is in the widget's device pixels.
    const int scale = std::max(1, qRound(window->handle()->devicePixelRatio()));
    if (surface_->Place(Position(window, scale)) && !placing_) {
      placing_ = true;
      QMetaObject::invokeMethod(this, &Wayland::Placed, Qt::QueuedConnection);
    }
    switch (surface_->Show(size, scale, box, draw, !placing_)) {
      case screen::WaylandSubsurface::Outcome::Shown:
        return true;
      case screen::WaylandSubsurface::Outcome::Busy:
        QTimer::singleShot(BusyRetryMs, widget_, qOverload<>(&QWidget::update));
        return true;
      case screen::WaylandSubsurface::Outcome::Failed:
        break;
    }
    Retire();
    *reason = "The Wayland compositor shares no memory for a picture of " +
              std::to_string(size.width()) + " x " + std::to_string(size.height()) +
              " pixels at a scale of " + std::to_string(scale) + ": it is painted through Qt";
    return false;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object != widget_) {
      // The window on the screen (again): Qt repaints its backing store, not the widget.
      if (event->type() == QEvent::Expose && Exposed()) widget_->update();
      return false;
    }
    if (event->type() == QEvent::Show) WatchWindow();
    // Qt asks for a paint of a widget that paints on the screen itself, and on Wayland gives it
    // none: the widget gets it from here. (Qt forgets the region it was asked to repaint.)
    if (event->type() == QEvent::UpdateRequest && widget_->isVisible()) {
      QPaintEvent paint(widget_->rect());
      QCoreApplication::sendEvent(widget_, &paint);
    }
    // Hidden, the window's surface is gone (Qt makes a new one to show it again), or the widget
    // is: its own goes too, and comes back with its next picture.
    if (event->type() == QEvent::Hide) {
      surface_.reset();
      parent_ = nullptr;
      placing_ = false;
    }
    return false;
  }

 private:
  // The widget's top left on the window's surface, in the surface's pixels: past the frame that
  // Qt draws around the window's contents on a compositor that draws none.
  QPoint Position(QWindow* window, int scale) const {
    const QPointF inWindow = widget_->mapTo(widget_->window(), QPoint(0, 0));
    const QPointF onSurface = inWindow * (window->devicePixelRatio() / scale);
    const QMargins frame = window->handle()->frameMargins();
    return onSurface.toPoint() + QPoint(frame.left(), frame.top());
  }

  // Qt paints the widget from now on, with no surface of ours over it.
  void Retire() {
    widget_->removeEventFilter(this);
    if (watched_ != nullptr) watched_->removeEventFilter(this);
    surface_.reset();
  }

  void WatchWindow() {
    QWindow* window = widget_->window()->windowHandle();
    if (window == nullptr || window == watched_) return;
    if (watched_ != nullptr) watched_->removeEventFilter(this);
    watched_ = window;
    window->installEventFilter(this);
  }

  // The surface's place is the window surface's to take, at its next commit: the window repaints
  // a pixel now, and the picture that waited for it follows.
  void Placed() {
    if (!placing_ || !surface_) return;
    widget_->window()->repaint(QRect(0, 0, 1, 1));
    placing_ = false;
    surface_->CommitWaiting();
  }

  QWidget* widget_;
  std::shared_ptr<screen::WaylandClient> client_;
  std::unique_ptr<screen::WaylandSubsurface> surface_;
  QPointer<QWindow> watched_;     // the window whose exposure brings a paint
  wl_surface* parent_ = nullptr;  // the window's surface that surface_ is on
  bool placing_ = false;          // a new place waits for the window's commit
};

}  // namespace

std::unique_ptr<ServerSurface::Way> WaylandWay(QWidget* widget, std::string* reason) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = static_cast<wl_display*>(
      native != nullptr ? native->nativeResourceForIntegration("wl_display") : nullptr);
  std::shared_ptr<screen::WaylandClient> client = screen::WaylandClient::For(display);
  if (!client) {
    *reason =
        "The Wayland compositor has no sub-surfaces or shared memory for the pictures: they are "
        "painted through Qt";
    return nullptr;
  }
  // What the widgets asked of the compositor in a turn of the event loop leaves at its end.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   widget, [client] { client->Flush(); });
  // The compositor shows the sub-surface over the widget's place. The widget's paint events
  // come to it straight, not inside a paint of the window's backing store, nor a copy of it:
  // Qt's pixels beneath are never seen.
  widget->setAttribute(Qt::WA_PaintOnScreen);
  widget->setAttribute(Qt::WA_NoSystemBackground);
  return std::make_unique<Wayland>(widget, std::move(client));
}

}  // namespace app
