#pragma once

#include <cstdint>
#include <memory>

#include <QRgb>
#include <QRect>
#include <QSize>

struct xcb_connection_t;

namespace screen {

// A picture shown in one X window from memory that the X server shares with us: what is drawn
// there is put on the window by the server itself, the box that changed and nothing more. Painted
// through Qt's backing store instead, the box is copied once more, and each paint waits a round
// trip for the server to be done with the part it showed the time before.
class X11ShmImage {
 public:
  // Null unless the window's X server shares memory with this process and shows 32-bit pixels
  // laid out as a QImage::Format_RGB32's: a remote display, say, or one of another depth. The
  // memory holds size.height() rows of size.width() pixels, of which the window shows those
  // at its own coordinates.
  static std::unique_ptr<X11ShmImage> Create(xcb_connection_t* connection, uint32_t window,
                                             QSize size);
  X11ShmImage(const X11ShmImage&) = delete;
  X11ShmImage& operator=(const X11ShmImage&) = delete;
  ~X11ShmImage();

  QSize Size() const { return size_; }
  // The shared memory, row after row; write it only after WaitForServer.
  QRgb* Pixels() const { return pixels_; }
  // Returns once the server has read what the last Show put on the window: the server answers
  // requests in order. Rarely a wait: a put is read long before the next buffer is drawn.
  void WaitForServer();
  // Asks the server to put the box of the memory on the window, and returns without waiting.
  // The request leaves with the connection's next flush (see Flush).
  void Show(const QRect& box);
  // Sends what was asked of the server on the connection: once before the event loop sleeps,
  // so that all the windows changed in one turn cost one write to the server and one wake of it.
  static void Flush(xcb_connection_t* connection);

 private:
  X11ShmImage(xcb_connection_t* connection, uint32_t window, uint8_t depth, QSize size,
              uint32_t segment, uint32_t graphicsContext, QRgb* pixels);

  xcb_connection_t* connection_;
  uint32_t window_;
  uint8_t depth_;
  QSize size_;
  uint32_t segment_;
  uint32_t graphicsContext_;
  QRgb* pixels_;
  // The request sent after the last put, whose answer says that the put is done.
  unsigned int pendingAnswer_ = 0;
  bool answerPending_ = false;
};

}  // namespace screen
