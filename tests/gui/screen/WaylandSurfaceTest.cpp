// A widget with a surface of its own on a real Wayland compositor shows exactly its picture, at
// the widget's place in the window, before, after and under what a person does to the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <cstdlib>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "app/ServerSurface.h"
#include "platform/screen/wayland/WaylandClient.h"

namespace {

using app::ServerSurface;
using screen::WaylandClient;

int Scale = 1;

// A private headless weston compositing with pixman, with the screenshot protocol, on a socket
// in a folder of its own, which the process's Wayland clients then reach.
class Weston {
 public:
  explicit Weston(int scale) {
    if (!folder_.isValid()) return;
    const QString config = folder_.filePath("weston.ini");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    // No fading of the screen or of windows, nor panel: what the screenshots show is the
    // windows as they are.
    file.write("[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n"
               "focus-animation=none\npanel-position=none\nbackground-color=0xff000000\n");
    file.close();
    const std::string runtime = folder_.path().toStdString();
    pid_ = fork();
    if (pid_ == 0) {
      // Ended with the test, however it ends (its time limit kills it).
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      std::freopen("/dev/null", "w", stderr);
      std::freopen("/dev/null", "w", stdout);
      const std::string scaleArgument = "--scale=" + std::to_string(scale);
      const std::string configArgument = "--config=" + config.toStdString();
      execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             "--socket=surface-test", "--width=480", "--height=360", "--idle-time=0",
             scaleArgument.c_str(), configArgument.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const QString socket = folder_.filePath("surface-test");
    for (int tries = 0; tries < 100 && !QFile::exists(socket); ++tries) usleep(100'000);
    if (!QFile::exists(socket)) return;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "surface-test", 1);
    running_ = true;
  }
  ~Weston() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // A compositor that does not end within 5 s is ended.
    for (int tries = 0; tries < 50; ++tries) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      usleep(100'000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Running() const { return running_; }

 private:
  QTemporaryDir folder_;
  pid_t pid_ = -1;
  bool running_ = false;
};

wl_display* Display() {
  return static_cast<wl_display*>(
      QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
}

// The window's colour, which nothing else on the screen has.
constexpr QRgb WindowColour = 0xff13579b;

// A window of one colour with the widget in it.
class Window : public QWidget {
 public:
  Window() {
    setFixedSize(200, 150);
    setWindowFlag(Qt::FramelessWindowHint, false);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgb(WindowColour));
  }
};

// A widget that shows a picture of device pixels through its surface, or through Qt when the
// surface is not active: the picture is what it must look like on the screen.
class View : public QWidget {
 public:
  explicit View(QWidget* parent) : QWidget(parent), surface_(this) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(30, 20, 100, 80);
    picture_ = QImage(size() * Scale, QImage::Format_RGB32);
    // Every pixel of its own colour: a picture shifted by one pixel, or scaled, differs.
    for (int y = 0; y < picture_.height(); ++y) {
      for (int x = 0; x < picture_.width(); ++x) {
        picture_.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x * y + 40) % 256));
      }
    }
  }
  ServerSurface& Surface() { return surface_; }
  const QImage& Picture() const { return picture_; }
  // A box of the picture in another colour, shown.
  bool Change(const QRect& box, QRgb colour) {
    QPainter(&picture_).fillRect(box, QColor::fromRgb(colour));
    return ShowBox(box);
  }
  bool ShowBox(const QRect& box) {
    ++shows_;
    return surface_.Show(picture_.size(), box, [this](QImage& image, const QRect& repaint) {
      QPainter(&image).drawImage(repaint.topLeft(), picture_, repaint);
    });
  }
  QSize ShowSize() const { return picture_.size(); }
  void SetPictureSize(QSize size) { picture_ = picture_.copy(QRect(QPoint(), size)); }

 protected:
  QPaintEngine* paintEngine() const override {
    return surface_.Active() ? nullptr : QWidget::paintEngine();
  }
  void paintEvent(QPaintEvent*) override {
    if (surface_.Active()) {
      if (surface_.Exposed()) ShowBox(picture_.rect());
      return;
    }
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), picture_);
  }

 private:
  ServerSurface surface_;
  QImage picture_;
  int shows_ = 0;
};

// What the compositor shows, once it has done all we asked of it.
QImage Screenshot() {
  for (int turn = 0; turn < 5; ++turn) QTest::qWait(20);
  WaylandClient::For(Display())->Roundtrip();
  QTemporaryDir folder;
  QProcess shooter;
  shooter.setWorkingDirectory(folder.path());
  shooter.start("weston-screenshooter", {});
  shooter.waitForFinished(10'000);
  const QStringList shots = QDir(folder.path()).entryList({"*.png"});
  if (shots.isEmpty()) return {};
  return QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

// The top left of the window's contents on the screen: its first pixel of the window's colour.
QPoint ContentsAt(const QImage& screen) {
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if (screen.pixel(x, y) == WindowColour) return {x, y};
    }
  }
  return {-1, -1};
}

// The pixels of the screen where the view lies in the window, compared with its picture: the
// first that differs, or an empty text.
std::string Differs(const QImage& screen, const QPoint& contents, const View& view) {
  const QPoint at = contents + view.pos() * Scale;
  const QImage& picture = view.Picture();
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (screen.pixel(at.x() + x, at.y() + y) != picture.pixel(x, y)) {
        return "the picture's pixel " + std::to_string(x) + ", " + std::to_string(y) +
               " is " + QColor(screen.pixel(at.x() + x, at.y() + y)).name().toStdString() +
               " on the screen, not " + QColor(picture.pixel(x, y)).name().toStdString();
      }
    }
  }
  return {};
}

// Whether the window shows its own colour all around the view, a pixel wide.
bool WindowAround(const QImage& screen, const QPoint& contents, const View& view) {
  const QRect onScreen(contents + view.pos() * Scale, view.size() * Scale);
  const QRect ring = onScreen.adjusted(-1, -1, 1, 1);
  for (int x = ring.left(); x <= ring.right(); ++x) {
    if (screen.pixel(x, ring.top()) != WindowColour) return false;
    if (screen.pixel(x, ring.bottom()) != WindowColour) return false;
  }
  for (int y = ring.top(); y <= ring.bottom(); ++y) {
    if (screen.pixel(ring.left(), y) != WindowColour) return false;
    if (screen.pixel(ring.right(), y) != WindowColour) return false;
  }
  return true;
}

class WaylandSurface : public testing::Test {
 protected:
  void SetUp() override {
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    ASSERT_EQ(window_.devicePixelRatio(), Scale);
    ASSERT_TRUE(view_->Surface().Active()) << "the compositor has sub-surfaces and shared memory";
  }
  void TearDown() override {
    // Nothing asked of the compositor was wrong.
    EXPECT_EQ(wl_display_get_error(Display()), 0);
  }
  // A screenshot with the window's contents found in it.
  void Look() {
    screen_ = Screenshot();
    ASSERT_FALSE(screen_.isNull()) << "weston-screenshooter took no screenshot";
    if (const char* keep = std::getenv("SURFACE_TEST_SHOTS")) {
      static int shot = 0;
      screen_.save(QString("%1/%2-%3.png").arg(keep).arg(Scale).arg(++shot));
    }
    contents_ = ContentsAt(screen_);
    ASSERT_GE(contents_.x(), 0) << "the window is not on the screen";
  }

  Window window_;
  View* view_ = new View(&window_);
  QImage screen_;
  QPoint contents_;
};

TEST_F(WaylandSurface, ShowsThePicturePixelForPixelAtTheWidgetsPlace) {
  ASSERT_NO_FATAL_FAILURE(Look());
  EXPECT_EQ(Differs(screen_, contents_, *view_), "");
  EXPECT_TRUE(WindowAround(screen_, contents_, *view_));
}

TEST_F(WaylandSurface, ShowsChangedBoxesOverWhatWasShownBefore) {
  // Each change goes to another buffer than the one the compositor holds, which must take the
  // changes it missed.
  const QRect boxes[] = {{0, 0, 10, 10}, {50, 30, 20, 5}, {5, 5, 40, 40}, {90, 70, 10, 10}};
  QRgb colour = 0xff102030;
  for (const QRect& box : boxes) {
    ASSERT_TRUE(view_->Change(QRect(box.topLeft() * Scale, box.size() * Scale), colour));
    colour += 0x00203040;
    // Sent and taken by the compositor, which lets the buffer before go.
    QTest::qWait(20);
    WaylandClient::For(Display())->Roundtrip();
  }
  ASSERT_NO_FATAL_FAILURE(Look());
  EXPECT_EQ(Differs(screen_, contents_, *view_), "");
}

TEST_F(WaylandSurface, FollowsTheWidgetWhenItMoves) {
  view_->move(70, 50);
  QTest::qWait(50);
  view_->ShowBox(QRect());
  ASSERT_NO_FATAL_FAILURE(Look());
  EXPECT_EQ(Differs(screen_, contents_, *view_), "");
  EXPECT_TRUE(WindowAround(screen_, contents_, *view_));
  // Where it was, the window's own colour.
  EXPECT_EQ(screen_.pixel(contents_ + QPoint(31, 21) * Scale), WindowColour);
}

TEST_F(WaylandSurface, ComesBackWithTheWindowHiddenAndShownAgain) {
  window_.hide();
  QTest::qWait(50);
  const QImage hidden = Screenshot();
  ASSERT_FALSE(hidden.isNull());
  // The background alone: neither the window nor the picture.
  bool empty = true;
  for (int y = 0; y < hidden.height() && empty; ++y) {
    for (int x = 0; x < hidden.width() && empty; ++x) empty = hidden.pixel(x, y) == 0xff000000;
  }
  EXPECT_TRUE(empty) << "the window or its picture is still on the screen";
  window_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  ASSERT_NO_FATAL_FAILURE(Look());
  EXPECT_EQ(Differs(screen_, contents_, *view_), "");
}

TEST_F(WaylandSurface, LiesBeneathAMenuThatOpensOverIt) {
  QMenu menu(&window_);
  // Wide enough to lie over a part of the view wherever Qt puts it near the point.
  for (const char* text : {"A menu over the picture, as the scope's is", "Second", "Third"}) {
    menu.addAction(text);
  }
  menu.popup(view_->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  // The view changes under the open menu, as the scope does.
  constexpr QRgb Green = 0xff00ff00;
  ASSERT_TRUE(view_->Change(QRect(QPoint(0, 0), view_->ShowSize()), Green));
  ASSERT_NO_FATAL_FAILURE(Look());
  // Where the view lies on the screen, the menu's white or the new picture, and both.
  int menuPixels = 0;
  int picturePixels = 0;
  const QRect onScreen(contents_ + view_->pos() * Scale, view_->size() * Scale);
  for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
    for (int x = onScreen.left(); x <= onScreen.right(); ++x) {
      if (screen_.pixel(x, y) == Green) ++picturePixels;
      if (screen_.pixel(x, y) == 0xffffffff) ++menuPixels;
    }
  }
  EXPECT_GT(menuPixels, 0) << "the menu is over the picture";
  EXPECT_GT(picturePixels, 0);
  menu.close();
  ASSERT_NO_FATAL_FAILURE(Look());
  EXPECT_EQ(Differs(screen_, contents_, *view_), "");
}

TEST_F(WaylandSurface, APictureItCannotShowIsPaintedThroughQtAndTold) {
  if (Scale == 1) GTEST_SKIP() << "every size is whole surface pixels at a scale of 1";
  std::vector<std::string> told;
  ServerSurface::SetReport([&told](const std::string& line) { told.push_back(line); });
  // An odd number of device pixels is no whole number of surface pixels at a scale of 2.
  view_->SetPictureSize(view_->ShowSize() - QSize(1, 1));
  EXPECT_FALSE(view_->ShowBox(QRect(QPoint(), view_->ShowSize())));
  ServerSurface::SetReport({});
  EXPECT_FALSE(view_->Surface().Active());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("painted through Qt"), std::string::npos) << told[0];
  // Qt paints it now, scaled to the widget: its top left corner as it was.
  ASSERT_NO_FATAL_FAILURE(Look());
  const QPoint viewAt = contents_ + view_->pos() * Scale;
  EXPECT_EQ(screen_.pixel(viewAt), view_->Picture().pixel(0, 0));
  EXPECT_TRUE(WindowAround(screen_, contents_, *view_));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.starts_with("--scale=")) Scale = std::atoi(word.c_str() + 8);
  }
  Weston weston(Scale);
  if (!weston.Running()) {
    std::fprintf(stderr, "weston did not start (apt-get install weston)\n");
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  unsetenv("QT_SCALE_FACTOR");
  QApplication application(argc, argv);
  const int status = RUN_ALL_TESTS();
  // Qt 6.4's connection to the compositor is left idle before it is closed: events still
  // arriving as it closes can leave its reading thread waiting for ever.
  QTest::qWait(100);
  return status;
}
