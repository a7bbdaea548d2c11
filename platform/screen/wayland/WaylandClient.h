#pragma once

#include <memory>

struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;

namespace screen {

// What the program needs of a Wayland compositor to put pictures of its own beside the toolkit's:
// surfaces, sub-surfaces and shared memory, bound on an event queue of their own on the
// toolkit's connection, so that their events never run inside the toolkit's dispatch nor its in
// ours. One for each connection, shared by all who use it.
class WaylandClient {
 public:
  // Null when the compositor lacks one of them (or has surfaces older than version 4, which
  // take no damage in buffer pixels).
  static std::shared_ptr<WaylandClient> For(wl_display* display);
  WaylandClient(const WaylandClient&) = delete;
  WaylandClient& operator=(const WaylandClient&) = delete;
  ~WaylandClient();

  wl_display* Display() const { return display_; }
  wl_event_queue* Queue() const { return queue_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_subcompositor* Subcompositor() const { return subcompositor_; }
  wl_shm* Shm() const { return shm_; }

  // Runs the listeners of the events that have come for our objects, without waiting.
  void DispatchPending();
  // Waits until the compositor has done all asked of it so far, and runs their events' listeners.
  // False when the connection is broken.
  bool Roundtrip();
  // Sends what was asked on the connection; once a turn of the event loop is enough.
  void Flush();

 private:
  explicit WaylandClient(wl_display* display);
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, uint32_t name);

  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_display* wrapper_ = nullptr;  // the display's requests, their objects' events on queue_
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
};

}  // namespace screen
