#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/waylandstart/ClientBuffers.h"

// Qt's client buffers are left out only where Qt may go to Wayland on its own choice and the
// user chose nothing, and only until Qt has chosen.
namespace {

using waylandstart::OursToChoose;
using waylandstart::QtChoices;

TEST(ClientBuffers, OnlyAChoiceLeftToQtIsOurs) {
  struct Case {
    QtChoices Choices;
    bool Ours;
  };
  const Case cases[] = {
      {{"", false, true, false}, true},
      {{"wayland", false, true, false}, true},
      {{"wayland;xcb", false, true, false}, true},
      {{"xcb;wayland", false, true, false}, false},  // Qt goes to X11 while it can
      {{"wayland-egl", false, true, false}, false},  // the GPU asked for by name
      {{"xcb", false, true, false}, false},
      {{"offscreen", false, true, false}, false},
      {{"wayland", true, true, false}, false},  // the user's client buffers
      {{"", false, false, false}, false},       // no compositor named: an X11 session
      {{"", false, true, true}, false},         // a connection handed on for Qt alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OursToChoose(c.Choices), c.Ours)
        << '"' << c.Choices.Platform << "\" chosen " << c.Choices.BuffersChosen << " named "
        << c.Choices.CompositorNamed << " handed on " << c.Choices.ConnectionHandedOn;
  }
}

TEST(ClientBuffers, NoCompositorToAskLeavesQtAsItIs) {
  setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
  setenv("WAYLAND_DISPLAY", "kalvinta-test-none", 1);
  unsetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION");
  unsetenv("WAYLAND_SOCKET");
  unsetenv("QT_QPA_PLATFORM");
  EXPECT_FALSE(waylandstart::CompositorDrawsTitleBars());
  waylandstart::GpuBuffersLeftOut buffers;
  EXPECT_FALSE(buffers.Active());
  EXPECT_EQ(std::getenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), nullptr);
}

}  // namespace
