#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

class QWidget;

namespace app {

// How a widget reaches the screen: on an X server that shares memory with us, it is a window of
// its own whose pixels Qt leaves to it, and what it draws goes to the server with no repaint of
// the widgets around it, no copy into Qt's backing store and no round trip. Elsewhere (Wayland,
// offscreen, a remote display, a build without the X11 path) the widget paints through Qt as
// any other. The widget returns no paint engine while Active(). The one place that knows the
// X11 shared memory (platform/screen).
class ServerSurface {
 public:
  // Before the widget is first shown.
  explicit ServerSurface(QWidget* widget);
  ServerSurface(const ServerSurface&) = delete;
  ServerSurface& operator=(const ServerSurface&) = delete;
  ~ServerSurface();

  bool Active() const { return shared_ != nullptr; }
  // While Active(): whether the window can be seen now; one that cannot gets a paint event when
  // it can.
  bool Exposed() const;
  // Has draw change the box of an image of `size` device pixels that keeps what was drawn there
  // before (the same image, and its paint engine, while the size stays), then the server put
  // that box on the window. False, with nothing drawn, when the server refuses the memory:
  // from then on the widget paints through Qt, and it is repainted.
  using Draw = std::function<void(QImage& image)>;
  bool Show(QSize size, const QRect& box, const Draw& draw);

 private:
  class Shared;

  QWidget* widget_;
  std::unique_ptr<Shared> shared_;
};

}  // namespace app
