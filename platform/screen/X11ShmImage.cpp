#include "platform/screen/X11ShmImage.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace screen {

namespace {

// Replies of libxcb are the caller's to free.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Memory is shared only with a server on this machine, reached through a local socket; a display
// reached over the network, ssh's forwarding among them, could not take the descriptor.
bool LocalServer(xcb_connection_t* connection) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address),
                     &length) == 0 &&
         address.ss_family == AF_UNIX;
}

// Whether pixels of the window's depth go to the server as 32-bit words in the processor's
// (little-endian) order, with red, green and blue where QImage::Format_RGB32 has them.
bool ShowsRgb32(xcb_connection_t* connection, uint32_t window, uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool wordPixels = false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
       xcb_format_next(&formats)) {
    if (formats.data->depth == depth) wordPixels = formats.data->bits_per_pixel == 32;
  }
  if (!wordPixels) return false;
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  if (!attributes) return false;
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
         xcb_depth_next(&depths)) {
      if (depths.data->depth != depth) continue;
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
           xcb_visualtype_next(&visuals)) {
        const xcb_visualtype_t& visual = *visuals.data;
        if (visual.visual_id != attributes->visual) continue;
        return visual._class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.red_mask == 0xff0000 &&
               visual.green_mask == 0x00ff00 && visual.blue_mask == 0x0000ff;
      }
    }
  }
  return false;
}

// Memory of the given size shared with the server through a file descriptor (MIT-SHM 1.2), or
// null; the segment's id is written to *segment.
QRgb* SharedPixels(xcb_connection_t* connection, size_t bytes, uint32_t* segment) {
  const int file = memfd_create("kalvinta-screen", MFD_CLOEXEC);
  if (file < 0) return nullptr;
  void* memory = MAP_FAILED;
  if (ftruncate(file, static_cast<off_t>(bytes)) == 0) {
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  }
  // The request takes the descriptor it is given and closes it once sent.
  const int forServer = memory == MAP_FAILED ? -1 : dup(file);
  close(file);
  if (forServer < 0) {
    if (memory != MAP_FAILED) munmap(memory, bytes);
    return nullptr;
  }
  *segment = xcb_generate_id(connection);
  xcb_generic_error_t* error = xcb_request_check(
      connection, xcb_shm_attach_fd_checked(connection, *segment, forServer, 0));
  if (error != nullptr) {
    std::free(error);
    munmap(memory, bytes);
    return nullptr;
  }
  return static_cast<QRgb*>(memory);
}

size_t BytesOf(QSize size) {
  return static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
}

}  // namespace

std::unique_ptr<X11ShmImage> X11ShmImage::Create(xcb_connection_t* connection, uint32_t window,
                                                 QSize size) {
  if (connection == nullptr || size.isEmpty() || !LocalServer(connection)) return nullptr;
  // Told not to share memory with the server, Qt does not, and neither do we.
  if (std::getenv("QT_XCB_NO_MITSHM") != nullptr) return nullptr;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
  if (shm == nullptr || !shm->present) return nullptr;
  const ReplyPtr<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  if (!version || (version->major_version == 1 && version->minor_version < 2)) return nullptr;
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (!geometry || !ShowsRgb32(connection, window, geometry->depth)) return nullptr;
  uint32_t segment = 0;
  QRgb* pixels = SharedPixels(connection, BytesOf(size), &segment);
  if (pixels == nullptr) return nullptr;
  const uint32_t graphicsContext = xcb_generate_id(connection);
  const uint32_t noExposures = 0;
  xcb_create_gc(connection, graphicsContext, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  return std::unique_ptr<X11ShmImage>(
      new X11ShmImage(connection, window, geometry->depth, size, segment, graphicsContext, pixels));
}

X11ShmImage::X11ShmImage(xcb_connection_t* connection, uint32_t window, uint8_t depth,
                         QSize size, uint32_t segment, uint32_t graphicsContext, QRgb* pixels)
    : connection_(connection),
      window_(window),
      depth_(depth),
      size_(size),
      segment_(segment),
      graphicsContext_(graphicsContext),
      pixels_(pixels) {}

X11ShmImage::~X11ShmImage() {
  if (answerPending_) xcb_discard_reply(connection_, pendingAnswer_);
  xcb_free_gc(connection_, graphicsContext_);
  xcb_shm_detach(connection_, segment_);
  xcb_flush(connection_);
  munmap(pixels_, BytesOf(size_));
}

void X11ShmImage::WaitForServer() {
  if (!answerPending_) return;
  void* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  // Long answered, as a rule: the last put was a buffer ago. Not yet sent, it is sent now.
  if (xcb_poll_for_reply(connection_, pendingAnswer_, &reply, &error) == 0) {
    reply = xcb_get_input_focus_reply(connection_, {pendingAnswer_}, &error);
  }
  std::free(reply);
  std::free(error);
  answerPending_ = false;
}

void X11ShmImage::Show(const QRect& box) {
  const QRect shown = box & QRect(QPoint(0, 0), size_);
  if (shown.isEmpty()) return;
  WaitForServer();
  xcb_shm_put_image(connection_, window_, graphicsContext_, static_cast<uint16_t>(size_.width()),
                    static_cast<uint16_t>(size_.height()), static_cast<uint16_t>(shown.left()),
                    static_cast<uint16_t>(shown.top()), static_cast<uint16_t>(shown.width()),
                    static_cast<uint16_t>(shown.height()), static_cast<int16_t>(shown.left()),
                    static_cast<int16_t>(shown.top()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_,
                    0);
  pendingAnswer_ = xcb_get_input_focus(connection_).sequence;
  answerPending_ = true;
}

void X11ShmImage::Flush(xcb_connection_t* connection) { xcb_flush(connection); }

}  // namespace screen
