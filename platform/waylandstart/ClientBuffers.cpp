#include "platform/waylandstart/ClientBuffers.h"

#include <wayland-client.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>

namespace waylandstart {
namespace {

constexpr const char* BuffersVariable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
// A name no client buffers have: Qt loads none.
constexpr const char* NoBuffers = "none";

// Qt says at length that it found no client buffers of that name, and which it has: what the
// program asked for, not a fault.
QtMessageHandler previousHandler = nullptr;
void QuietAboutNoBuffers(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  const bool ours = context.category != nullptr &&
                    std::strcmp(context.category, "qt.qpa.wayland") == 0 &&
                    (message.startsWith("Failed to load client buffer integration") ||
                     message.startsWith("Available client buffer integrations"));
  if (!ours && previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

QtChoices CurrentQtChoices() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return {platform != nullptr ? platform : "", std::getenv(BuffersVariable) != nullptr,
          std::getenv("WAYLAND_DISPLAY") != nullptr, std::getenv("WAYLAND_SOCKET") != nullptr};
}

bool OursToChoose(const QtChoices& choices) {
  // Qt tries the platforms of a list in turn; "wayland-egl" asks for the GPU by name.
  const std::string first = choices.Platform.substr(0, choices.Platform.find(';'));
  return (first.empty() || first == "wayland") && !choices.BuffersChosen &&
         choices.CompositorNamed && !choices.ConnectionHandedOn;
}

bool CompositorDrawsTitleBars() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  bool offered = false;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
          *static_cast<bool*>(data) = true;
        }
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry_add_listener(registry, &listener, &offered);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && offered;
}

GpuBuffersLeftOut::GpuBuffersLeftOut() {
  if (!OursToChoose(CurrentQtChoices()) || !CompositorDrawsTitleBars()) return;
  qputenv(BuffersVariable, NoBuffers);
  previousHandler = qInstallMessageHandler(QuietAboutNoBuffers);
  active_ = true;
}

void GpuBuffersLeftOut::Release() {
  if (!active_) return;
  qunsetenv(BuffersVariable);
  qInstallMessageHandler(previousHandler);
  active_ = false;
}

}  // namespace waylandstart
