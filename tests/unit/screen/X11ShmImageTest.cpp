#include "platform/screen/X11ShmImage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace {

// A private Xvfb on a free display, started with the given extra arguments; it tells its display
// number on a pipe once it takes connections.
class XServer {
 public:
  explicit XServer(std::vector<std::string> extra) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(pipeFds[0]);
      std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]),
                                        "-screen", "0", "320x240x24", "-nolisten", "tcp"};
      words.insert(words.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      std::freopen("/dev/null", "w", stderr);
      execvp("Xvfb", argv.data());
      _exit(127);
    }
    close(pipeFds[1]);
    char number[16] = {};
    FILE* answer = fdopen(pipeFds[0], "r");
    if (answer != nullptr && std::fgets(number, sizeof number, answer) != nullptr) {
      display_ = std::atoi(number);
    }
    if (answer != nullptr) std::fclose(answer);
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // -1 when the server did not start.
  int Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  int display_ = -1;
};

// A mapped window of 64 x 48 on the server, and its pixels read back.
class Window {
 public:
  explicit Window(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    id_ = xcb_generate_id(connection_);
    const uint32_t black = screen->black_pixel;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, screen->root, 0, 0, Width, Height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &black);
    xcb_map_window(connection_, id_);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  ~Window() { xcb_disconnect(connection_); }
  xcb_connection_t* Connection() const { return connection_; }
  uint32_t Id() const { return id_; }
  // The window's pixels, red, green and blue in the low 24 bits.
  std::vector<uint32_t> Pixels() const {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, id_, 0, 0, Width, Height, ~0u),
        nullptr);
    std::vector<uint32_t> pixels;
    if (reply != nullptr) {
      const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
      for (int i = 0; i < Width * Height; ++i) pixels.push_back(data[i] & 0xffffff);
      std::free(reply);
    }
    return pixels;
  }
  static constexpr int Width = 64;
  static constexpr int Height = 48;

 private:
  xcb_connection_t* connection_;
  uint32_t id_ = 0;
};

QImage Filled(QRgb colour) {
  QImage image(Window::Width, Window::Height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(X11ShmImage, ShowsThePartsCopiedAndTheBoxFromWhatTheMemoryHeldBefore) {
  XServer server({});
  ASSERT_GE(server.Display(), 0) << "Xvfb did not start";
  Window window(":" + std::to_string(server.Display()));
  auto image = X11ShmImage::Create(window.Connection(), window.Id(),
                                   QSize(Window::Width, Window::Height));
  ASSERT_NE(image, nullptr) << "a local Xvfb shares memory";

  const QRect whole(0, 0, Window::Width, Window::Height);
  image->Show(Filled(0x102030), std::span<const QRect>(&whole, 1), whole);
  EXPECT_EQ(window.Pixels(), std::vector<uint32_t>(Window::Width * Window::Height, 0x102030));

  // A new source, of which only two runs are copied; the box around them shows the rest of
  // what the memory held, and outside the box the window keeps what it had.
  QImage source = Filled(0xa0b0c0);
  source.setPixel(40, 30, 0x00ff00);
  const QRect parts[] = {{5, 10, 1, 4}, {40, 30, 1, 1}};
  const QRect box(5, 10, 36, 21);
  image->Show(source, parts, box);
  const std::vector<uint32_t> shown = window.Pixels();
  for (int y = 0; y < Window::Height; ++y) {
    for (int x = 0; x < Window::Width; ++x) {
      const bool inRun = (x == 5 && y >= 10 && y < 14) || (x == 40 && y == 30);
      const uint32_t expected = x == 40 && y == 30 ? 0x00ff00 : inRun ? 0xa0b0c0 : 0x102030;
      ASSERT_EQ(shown[static_cast<size_t>(y * Window::Width + x)], expected)
          << "at " << x << ", " << y;
    }
  }
  // Shown again at once: the memory is rewritten only after the server has read it.
  const QImage next = Filled(0x405060);
  for (int k = 0; k < 20; ++k) image->Show(next, std::span<const QRect>(&whole, 1), whole);
  EXPECT_EQ(window.Pixels(), std::vector<uint32_t>(Window::Width * Window::Height, 0x405060));
}

TEST(X11ShmImage, IsNotMadeWhereTheServerSharesNoMemory) {
  XServer server({"-extension", "MIT-SHM"});
  ASSERT_GE(server.Display(), 0) << "Xvfb did not start";
  Window window(":" + std::to_string(server.Display()));
  EXPECT_EQ(X11ShmImage::Create(window.Connection(), window.Id(), QSize(64, 48)), nullptr);
}

}  // namespace
