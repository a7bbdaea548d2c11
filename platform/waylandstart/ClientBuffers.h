#pragma once

#include <string>

namespace waylandstart {

// The variables by which Qt picks its platform and, on Wayland, its client buffers.
struct QtChoices {
  std::string Platform;             // QT_QPA_PLATFORM
  bool BuffersChosen = false;       // QT_WAYLAND_CLIENT_BUFFER_INTEGRATION set
  bool CompositorNamed = false;     // WAYLAND_DISPLAY set, as a Wayland session does
  bool ConnectionHandedOn = false;  // WAYLAND_SOCKET set: a connection that only Qt may take
};
QtChoices CurrentQtChoices();

// Whether leaving out the GPU's client buffers is ours to decide: Qt may start on Wayland (the
// platform "wayland" first, or none named), the user chose no client buffers, and there is a
// compositor to ask without taking the connection meant for Qt (elsewhere, as on X11, nothing is
// asked: libwayland would complain of what it misses).
bool OursToChoose(const QtChoices& choices);

// Whether the compositor that the environment names draws the title bars of the windows that
// ask it to (it offers xdg-decoration). False when there is none to ask.
bool CompositorDrawsTitleBars();

// For the title bars of windows drawn on the CPU, Qt 6.4 on Wayland loads its EGL client buffers
// (Mesa, its driver and LLVM's libraries: half the program's memory) only to learn that it may
// draw them, and without those it draws none. Where the compositor draws the title bars, Qt is
// told to load no client buffers. Made before the application object; released once the first
// window is shown and Qt has chosen, so that what the program starts (the help page's browser)
// gets the environment the program got.
class GpuBuffersLeftOut {
 public:
  GpuBuffersLeftOut();
  GpuBuffersLeftOut(const GpuBuffersLeftOut&) = delete;
  GpuBuffersLeftOut& operator=(const GpuBuffersLeftOut&) = delete;
  ~GpuBuffersLeftOut() { Release(); }

  bool Active() const { return active_; }
  void Release();

 private:
  bool active_ = false;
};

}  // namespace waylandstart
