#include "platform/screen/wayland/WaylandSubsurface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

namespace screen {

namespace {

// Two buffers take turns while the compositor holds the one it shows; a third where it holds
// the one before too for a while. Past that a change waits.
constexpr size_t MostBuffers = 3;

}  // namespace

struct WaylandSubsurface::Buffer {
  wl_buffer* Handle = nullptr;
  void* Memory = MAP_FAILED;
  size_t Bytes = 0;
  QImage Image;  // the memory, as the image that is drawn in
  QRect Stale;   // where it differs from the latest picture
  bool Busy = false;  // attached, and not yet released by the compositor

  ~Buffer() {
    if (Handle != nullptr) wl_buffer_destroy(Handle);
    if (Memory != MAP_FAILED) munmap(Memory, Bytes);
  }
};

WaylandSubsurface::WaylandSubsurface(std::shared_ptr<WaylandClient> client, wl_surface* parent)
    : client_(std::move(client)) {
  surface_ = wl_compositor_create_surface(client_->Compositor());
  subsurface_ = wl_subcompositor_get_subsurface(client_->Subcompositor(), surface_, parent);
  // Its commits show at once, not with the parent's next.
  wl_subsurface_set_desync(subsurface_);
  // The pointer goes through to the window beneath, whose widget it is over.
  wl_region* none = wl_compositor_create_region(client_->Compositor());
  wl_surface_set_input_region(surface_, none);
  wl_region_destroy(none);
}

WaylandSubsurface::~WaylandSubsurface() {
  buffers_.clear();
  wl_subsurface_destroy(subsurface_);
  wl_surface_destroy(surface_);
  client_->Flush();
}

bool WaylandSubsurface::Place(QPoint position) {
  if (placed_ && position == position_) return false;
  placed_ = true;
  position_ = position;
  wl_subsurface_set_position(subsurface_, position.x(), position.y());
  return true;
}

void WaylandSubsurface::Release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->Busy = false; }

bool WaylandSubsurface::Resize(QSize size, int scale) {
  if (size == size_ && scale == scale_) return true;
  if (size.isEmpty() || scale < 1 || size.width() % scale != 0 || size.height() % scale != 0) {
    return false;
  }
  buffers_.clear();
  latest_ = nullptr;
  size_ = size;
  scale_ = scale;
  wl_surface_set_buffer_scale(surface_, scale);
  wl_region* opaque = wl_compositor_create_region(client_->Compositor());
  wl_region_add(opaque, 0, 0, size.width() / scale, size.height() / scale);
  wl_surface_set_opaque_region(surface_, opaque);
  wl_region_destroy(opaque);
  unsent_ = QRect(QPoint(0, 0), size);
  return true;
}

WaylandSubsurface::Buffer* WaylandSubsurface::FreeBuffer() {
  client_->DispatchPending();
  // The one drawn last, when the compositor does not hold it, needs the least drawing.
  if (latest_ != nullptr && !latest_->Busy) return latest_;
  for (const auto& buffer : buffers_) {
    if (!buffer->Busy) return buffer.get();
  }
  if (buffers_.size() >= MostBuffers) return nullptr;
  static const wl_buffer_listener listener = {.release = &WaylandSubsurface::Release};
  auto buffer = std::make_unique<Buffer>();
  const int stride = size_.width() * 4;
  buffer->Bytes = static_cast<size_t>(stride) * static_cast<size_t>(size_.height());
  const int file = memfd_create("kalvinta-surface", MFD_CLOEXEC);
  if (file < 0) return nullptr;
  if (ftruncate(file, static_cast<off_t>(buffer->Bytes)) == 0) {
    buffer->Memory = mmap(nullptr, buffer->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  }
  if (buffer->Memory == MAP_FAILED) {
    close(file);
    return nullptr;
  }
  // The request sends a copy of the descriptor, made as it is asked; the pool may go at once,
  // its buffer keeps the memory.
  wl_shm_pool* pool =
      wl_shm_create_pool(client_->Shm(), file, static_cast<int32_t>(buffer->Bytes));
  close(file);
  buffer->Handle = wl_shm_pool_create_buffer(pool, 0, size_.width(), size_.height(), stride,
                                             WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  wl_buffer_add_listener(buffer->Handle, &listener, buffer.get());
  buffer->Image = QImage(static_cast<uchar*>(buffer->Memory), size_.width(), size_.height(),
                         stride, QImage::Format_RGB32);
  buffer->Stale = QRect(QPoint(0, 0), size_);
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
}

WaylandSubsurface::Outcome WaylandSubsurface::Show(QSize size, int scale, const QRect& box,
                                                   const Draw& draw, bool commit) {
  if (!Resize(size, scale)) return Outcome::Failed;
  const QRect whole(QPoint(0, 0), size_);
  const QRect changed = box & whole;
  Buffer* buffer = FreeBuffer();
  // The compositor lets a buffer go once it has the next: a round trip gives it time.
  if (buffer == nullptr && buffers_.size() >= MostBuffers && client_->Roundtrip()) {
    buffer = FreeBuffer();
  }
  if (buffer == nullptr) {
    if (buffers_.size() < MostBuffers) return Outcome::Failed;
    for (const auto& other : buffers_) other->Stale |= changed;
    unsent_ |= changed;
    return Outcome::Busy;
  }
  const QRect repaint = (changed | buffer->Stale) & whole;
  if (!repaint.isEmpty()) draw(buffer->Image, repaint);
  buffer->Stale = QRect();
  for (const auto& other : buffers_) {
    if (other.get() != buffer) other->Stale |= changed;
  }
  latest_ = buffer;
  unsent_ |= changed;
  if (commit) CommitWaiting();
  return Outcome::Shown;
}

void WaylandSubsurface::CommitWaiting() {
  if (latest_ == nullptr || latest_->Busy || unsent_.isEmpty()) return;
  wl_surface_attach(surface_, latest_->Handle, 0, 0);
  wl_surface_damage_buffer(surface_, unsent_.x(), unsent_.y(), unsent_.width(), unsent_.height());
  wl_surface_commit(surface_);
  latest_->Busy = true;
  unsent_ = QRect();
}

}  // namespace screen
