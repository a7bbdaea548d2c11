#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/screen/wayland/WaylandClient.h"

struct wl_buffer;
struct wl_subsurface;
struct wl_surface;

namespace screen {

// A picture shown on a Wayland surface of its own, placed over a part of the toolkit's window
// (a desynchronised sub-surface of it) and drawn in memory shared with the compositor: what
// changes goes to the compositor with its box alone, at once, and the window beneath is neither
// repainted nor sent again. Painted through the toolkit's backing store instead, each change
// costs a copy of the whole window.
// The surface takes no input (the window beneath gets the pointer) and is opaque.
class WaylandSubsurface {
 public:
  // parent: the window's surface, which must outlive this one or be destroyed first (the
  // compositor then hides this one).
  WaylandSubsurface(std::shared_ptr<WaylandClient> client, wl_surface* parent);
  WaylandSubsurface(const WaylandSubsurface&) = delete;
  WaylandSubsurface& operator=(const WaylandSubsurface&) = delete;
  ~WaylandSubsurface();

  // Where its top left lies on the parent, in the parent's surface coordinates; it moves there
  // when the parent's surface is next committed (so does the new surface itself on some
  // compositors). True when that is a move, or the first place.
  bool Place(QPoint position);

  enum class Outcome {
    Shown,  // drawn, and committed when asked to
    Busy,   // the compositor still reads every buffer: nothing drawn, the box is kept for later
    Failed  // no shared memory, or a size that is no whole number of surface pixels
  };
  // draw(image, repaint) paints every pixel of the repaint box of an image of `size` device
  // pixels, the box asked for or a larger one; the rest of the image keeps what was drawn before.
  // The surface shows `scale` device pixels to a surface pixel. Unless `commit`, the picture
  // waits for the next call that commits (one after the parent has taken the surface's place).
  using Draw = std::function<void(QImage& image, const QRect& repaint)>;
  Outcome Show(QSize size, int scale, const QRect& box, const Draw& draw, bool commit);
  // Commits the picture that waits, if one does.
  void CommitWaiting();

  // The number of buffers of shared memory it holds.
  size_t Buffers() const { return buffers_.size(); }

 private:
  struct Buffer;
  bool Resize(QSize size, int scale);
  Buffer* FreeBuffer();
  static void Release(void* data, wl_buffer* buffer);

  std::shared_ptr<WaylandClient> client_;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  QPoint position_;
  bool placed_ = false;
  QSize size_;
  int scale_ = 0;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  Buffer* latest_ = nullptr;  // the one drawn last
  QRect unsent_;              // what changed since the last commit
};

}  // namespace screen
