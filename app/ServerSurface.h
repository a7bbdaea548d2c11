#pragma once

#include <memory>

#include <QSize>

class QWidget;
class X11ShmImage;

// A widget shown from memory shared with the X server (see X11ShmImage) where the display is
// an X server that shares memory with us: the widget is a window of its own whose pixels Qt
// leaves to it, so that a change goes to the server with no repaint of the widgets around it,
// no copy into Qt's backing store and no round trip. Elsewhere (Wayland, offscreen, a remote
// display) the widget paints through Qt as any other. The widget returns no paint engine while
// Active().
class ServerSurface {
 public:
  // Before the widget is first shown.
  explicit ServerSurface(QWidget* widget);
  ServerSurface(const ServerSurface&) = delete;
  ServerSurface& operator=(const ServerSurface&) = delete;
  ~ServerSurface();

  bool Active() const { return active_; }
  // Whether the window can be seen now; one that cannot gets a paint event when it can.
  bool Exposed() const;
  // The shared image for a window of `size` device pixels, made anew for another size; null
  // when the server refuses it, after which the widget paints through Qt (and is repainted).
  X11ShmImage* Image(QSize size);
  // The image made last, or null.
  X11ShmImage* Current() const { return image_.get(); }

 private:
  QWidget* widget_;
  bool active_ = false;
  std::unique_ptr<X11ShmImage> image_;
};
