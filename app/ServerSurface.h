#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace app {

// How a widget reaches the screen: on a display server that shares memory with us, what it
// draws goes to the server in a surface of its own, with no repaint of the widgets around it, no
// copy into Qt's backing store and no round trip. On an X server it is a window of its own whose
// pixels Qt leaves to it; on a Wayland compositor a sub-surface of the window's surface over the
// widget's place. Elsewhere (offscreen, a remote X display, a build without the path, a server
// that refuses) the widget paints through Qt as any other. The widget returns no paint engine
// while Active(). The one place that knows these servers (platform/screen).
class ServerSurface {
 public:
  // Before the widget is first shown.
  explicit ServerSurface(QWidget* widget);
  ServerSurface(const ServerSurface&) = delete;
  ServerSurface& operator=(const ServerSurface&) = delete;
  ~ServerSurface();

  bool Active() const { return way_ != nullptr; }
  // While Active(): whether the window can be seen now; one that cannot gets a paint event when
  // it can.
  bool Exposed() const;
  // Has draw(image, repaint) paint every pixel of the repaint box of an image of `size` device
  // pixels, the box asked for or one around it, then the server show the change. Outside the
  // repaint box the image keeps what was drawn before, while the size stays. False, with nothing
  // drawn, when the server refuses: from then on the widget paints through Qt, and it is
  // repainted.
  using Draw = std::function<void(QImage& image, const QRect& repaint)>;
  bool Show(QSize size, const QRect& box, const Draw& draw);

  // Where a surface tells why a widget paints through Qt after all, once for each reason (the
  // debug log); unset, nothing is told.
  static void SetReport(std::function<void(const std::string& line)> report);

  // A display server's way, behind the one interface.
  class Way {
   public:
    virtual ~Way() = default;
    virtual bool Exposed() const = 0;
    // False when the server refuses; *reason then says why.
    virtual bool Show(QSize size, const QRect& box, const Draw& draw, std::string* reason) = 0;
  };

 private:
  void PaintThroughQt(const std::string& reason);

  QWidget* widget_;
  std::unique_ptr<Way> way_;
};

}  // namespace app
