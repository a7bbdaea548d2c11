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

// Memory rows wider than the window, as the picture's are: the window shows its own columns.
constexpr int RowPixels = Window::Width + 16;

void Fill(screen::X11ShmImage& image, const QRect& area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) image.Pixels()[y * RowPixels + x] = colour;
  }
}

TEST(X11ShmImage, PutsTheBoxOfTheMemoryOnTheWindowAndNothingElse) {
  XServer server({});
  ASSERT_GE(server.Display(), 0) << "Xvfb did not start";
  Window window(":" + std::to_string(server.Display()));
  auto image = screen::X11ShmImage::Create(window.Connection(), window.Id(),
                                           QSize(RowPixels, Window::Height));
  ASSERT_NE(image, nullptr) << "a local Xvfb shares memory";
  ASSERT_EQ(image->Size(), QSize(RowPixels, Window::Height));

  const QRect whole(0, 0, RowPixels, Window::Height);
  Fill(*image, whole, 0x102030);
  image->Show(whole);
  image->WaitForServer();
  EXPECT_EQ(window.Pixels(), std::vector<uint32_t>(Window::Width * Window::Height, 0x102030));

  // Drawn all over, shown only in a box: outside it the window keeps what it had.
  Fill(*image, whole, 0xa0b0c0);
  image->Pixels()[30 * RowPixels + 40] = 0x00ff00;
  const QRect box(5, 10, 36, 21);
  image->Show(box);
  image->WaitForServer();
  const std::vector<uint32_t> shown = window.Pixels();
  for (int y = 0; y < Window::Height; ++y) {
    for (int x = 0; x < Window::Width; ++x) {
      const uint32_t expected = x == 40 && y == 30 ? 0x00ff00
                                : box.contains(x, y) ? 0xa0b0c0
                                                     : 0x102030;
      ASSERT_EQ(shown[static_cast<size_t>(y * Window::Width + x)], expected)
          << "at " << x << ", " << y;
    }
  }
  // Shown many times over, each time after the server has read the memory for the last one.
  for (QRgb colour = 1; colour <= 20; ++colour) {
    image->WaitForServer();
    Fill(*image, whole, colour * 0x010101);
    image->Show(whole);
  }
  image->WaitForServer();
  EXPECT_EQ(window.Pixels(), std::vector<uint32_t>(Window::Width * Window::Height, 0x141414));
}

TEST(X11ShmImage, IsNotMadeWhereTheServerSharesNoMemory) {
  XServer server({"-extension", "MIT-SHM"});
  ASSERT_GE(server.Display(), 0) << "Xvfb did not start";
  Window window(":" + std::to_string(server.Display()));
  EXPECT_EQ(screen::X11ShmImage::Create(window.Connection(), window.Id(), QSize(64, 48)), nullptr);
}

}  // namespace
