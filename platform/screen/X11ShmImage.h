#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <QImage>
#include <QRect>
#include <QSize>

struct xcb_connection_t;

// A picture shown in one X window from memory that the X server shares with us: only the parts
// that changed are copied into it, and the server copies the box around them onto the window
// itself. Painting through Qt's backing store instead copies the box once more, and waits a
// round trip each time for the server to be done with the part it showed the time before.
class X11ShmImage {
 public:
  // Null unless the window's X server shares memory with this process and shows 32-bit pixels
  // laid out as a QImage::Format_RGB32's: a remote display, say, or one of another depth.
  static std::unique_ptr<X11ShmImage> Create(xcb_connection_t* connection, uint32_t window,
                                             QSize size);
  X11ShmImage(const X11ShmImage&) = delete;
  X11ShmImage& operator=(const X11ShmImage&) = delete;
  ~X11ShmImage();

  QSize Size() const { return size_; }
  // Copies the parts of the source, an image of Size() in RGB32, into the shared memory and
  // has the server show the box on the window; every part lies within the box. Nothing waits
  // for the server, unless it is still reading the shared memory for the last call.
  void Show(const QImage& source, std::span<const QRect> parts, const QRect& box);

 private:
  X11ShmImage(xcb_connection_t* connection, uint32_t window, uint8_t depth, QSize size,
              uint32_t segment, uint32_t graphicsContext, uint32_t* pixels);
  // Returns once the server has dealt with the last put: it answers requests in order.
  void WaitForServer();

  xcb_connection_t* connection_;
  uint32_t window_;
  uint8_t depth_;
  QSize size_;
  uint32_t segment_;
  uint32_t graphicsContext_;
  uint32_t* pixels_;
  // The request sent after the last put, whose answer says that the put is done.
  unsigned int pendingAnswer_ = 0;
  bool answerPending_ = false;
};
