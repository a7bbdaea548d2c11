/*
 * Binds the compositor's surface, sub-surface and shared-memory globals on a private event queue
 * of a display connection, and shares that binding among its users for as long as one of them
 * holds it. For makes a client, whose constructor sets up the queue and waits one round trip while
 * Global stores what is announced; For hands the client out only if all three were found. After
 * that, the bound objects' events run in DispatchPending or Roundtrip.
 */
#include "platform/screen/wayland/WaylandClient.h"

#include <cstring>
#include <map>

#include <wayland-client.h>

namespace screen {

namespace {

// The version of wl_surface that takes damage in buffer pixels.
constexpr uint32_t CompositorVersion = 4;

}  // namespace

void WaylandClient::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                           uint32_t version) {
  auto* client = static_cast<WaylandClient*>(data);
  // The null checks keep the first global of each kind, as a second bind would overwrite a proxy
  // that the destructor has to destroy. A compositor global of version 3 is passed over; one of
  // version 6 is bound as 4.
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 &&
      version >= CompositorVersion && client->compositor_ == nullptr) {
    client->compositor_ = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, CompositorVersion));
  } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 &&
             client->subcompositor_ == nullptr) {
    client->subcompositor_ = static_cast<wl_subcompositor*>(
        wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && client->shm_ == nullptr) {
    client->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

// These three do not go away while the compositor runs.
void WaylandClient::GlobalRemove(void*, wl_registry*, uint32_t) {}

std::shared_ptr<WaylandClient> WaylandClient::For(wl_display* display) {
  if (display == nullptr) return nullptr;
  // The main thread's alone, as the toolkit's windows are.
  static std::map<wl_display*, std::weak_ptr<WaylandClient>> clients;
  // A display not seen before gets an empty entry here, which locks to null just as an expired one
  // does; both lead to a new client.
  if (auto shared = clients[display].lock()) return shared;
  std::shared_ptr<WaylandClient> client(new WaylandClient(display));
  // A constructor that returned early leaves these null as well, so this test also covers a failed
  // queue or wrapper.
  if (client->compositor_ == nullptr || client->subcompositor_ == nullptr ||
      client->shm_ == nullptr) {
    return nullptr;
  }
  clients[display] = client;
  return client;
}

WaylandClient::WaylandClient(wl_display* display) : display_(display) {
  static const wl_registry_listener listener = {.global = &WaylandClient::Global,
                                                .global_remove = &WaylandClient::GlobalRemove};
  queue_ = wl_display_create_queue(display);
  if (queue_ == nullptr) return;
  // The queue is set on a wrapper because the display itself is the toolkit's too. The registry
  // inherits the queue as it is created, so none of its events can land on the default queue
  // first.
  wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (wrapper_ == nullptr) return;
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
  registry_ = wl_display_get_registry(wrapper_);
  wl_registry_add_listener(registry_, &listener, this);
  Roundtrip();
}

WaylandClient::~WaylandClient() {
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (wrapper_ != nullptr) wl_proxy_wrapper_destroy(wrapper_);
  Flush();
  // Last, since the proxies above are attached to this queue. The display stays open: it belongs
  // to the caller.
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

void WaylandClient::DispatchPending() { wl_display_dispatch_queue_pending(display_, queue_); }

bool WaylandClient::Roundtrip() { return wl_display_roundtrip_queue(display_, queue_) >= 0; }

void WaylandClient::Flush() { wl_display_flush(display_); }

}  // namespace screen
