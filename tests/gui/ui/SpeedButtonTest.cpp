/*
 * Sends mouse events to real buttons and checks which of them stay down, what the clicked signal
 * reports and how they are drawn. SpeedButtonGroups builds a fixed set of buttons on two panels
 * and logs their clicks; a test puts some down, acts, and compares the indices that are down and
 * the log. SpeedButtonClick does this for a table of cases. The look tests render a single button
 * to an image and measure its pixels.
 */
#include "platform/ui/SpeedButton.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <set>
#include <vector>

using namespace ui;
namespace {

// A real press and release in the middle of the button, so the test goes the way of the mouse.
void Click(SpeedButton& button) {
  const QPointF centre = QRectF(button.rect()).center();
  const QPointF global = button.mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // The held buttons are those left after the event: the left one for the press, none for the
  // release.
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  // sendEvent returns after the event is handled, so callers can check the result at once without
  // an event loop.
  QCoreApplication::sendEvent(&button, &press);
  QCoreApplication::sendEvent(&button, &release);
}

// The mean runs from 0 for black to 1 for white. The image must have pixels, or the division is by
// zero.
double MeanLightness(const QImage& image) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) sum += image.pixelColor(x, y).lightnessF();
  }
  return sum / (image.width() * image.height());
}

constexpr int kOtherParent = 7;

// The panel: buttons 0..3 a one-of-four group (1), 4 a releasable switch (group 5), 5 a
// non-releasable switch (group 9), 6 a push button (group 0). Button 7 has group 1 too but
// sits in another parent, so it belongs to a different group.
class SpeedButtonGroups : public testing::Test {
 protected:
  SpeedButtonGroups() {
    // The place in this list is the button's index, and the button of the other panel must come
    // right after these seven to match kOtherParent.
    const int groups[] = {1, 1, 1, 1, 5, 9, 0};
    for (int group : groups) Add(panel_, group);
    Add(otherPanel_, 1);
    buttons_[4]->SetReleasable(true);
  }

  // Name at most one button of a group here, since each SetDown releases its siblings: {0, 1}
  // would leave only 1 down.
  void PutDown(const std::set<int>& down) {
    for (int i : down) buttons_[i]->SetDown(true);
  }

  std::set<int> DownButtons() const {
    std::set<int> down;
    for (int i = 0; i < int(buttons_.size()); ++i) {
      if (buttons_[i]->Down()) down.insert(i);
    }
    return down;
  }

  // The state is taken inside the handler, because a look after the click could not tell whether
  // the button changed before or after the signal.
  struct Emission {
    int button;
    bool downWhenEmitted;
  };

  // The panels own the buttons as Qt parents and delete them; buttons_ only points to them.
  QWidget panel_;
  QWidget otherPanel_;
  std::vector<SpeedButton*> buttons_;
  std::vector<Emission> clicks_;

 private:
  void Add(QWidget& parent, int group) {
    auto* button = new SpeedButton(&parent);
    // The buttons of a panel lie on top of each other, which does no harm as Click sends its
    // events straight to one of them.
    button->setGeometry(0, 0, 35, 17);
    button->SetGroupIndex(group);
    const int index = int(buttons_.size());
    QObject::connect(button, &SpeedButton::clicked, [this, index, button] {
      clicks_.push_back({index, button->Down()});
    });
    buttons_.push_back(button);
  }
};

struct ClickCase {
  const char* name;
  std::set<int> downBefore;
  int clicked;
  std::set<int> downAfter;
};

// Lets GoogleTest name the case in its messages instead of printing its bytes.
void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class SpeedButtonClick : public SpeedButtonGroups,
                         public testing::WithParamInterface<ClickCase> {};

TEST_P(SpeedButtonClick, ChangesGroupAndFiresOnce) {
  const ClickCase& c = GetParam();
  PutDown(c.downBefore);
  Click(*buttons_[c.clicked]);

  EXPECT_EQ(DownButtons(), c.downAfter);
  // Ends the test on a wrong count, because clicks_[0] is read next.
  ASSERT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(clicks_[0].button, c.clicked);
  // The click handler already sees the state the click produced.
  EXPECT_EQ(clicks_[0].downWhenEmitted, c.downAfter.count(c.clicked) == 1);
}

// In the first case button 2 goes down and 0 comes up, while 4 and 5, each in a group of its own,
// keep their state. A click that changes nothing, as on the down button 1, must still fire once.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedButtonClick,
    testing::Values(
        ClickCase{"UpMemberReleasesDownMember", {0, 4, 5}, 2, {2, 4, 5}},
        ClickCase{"FirstMemberOfEmptyGroup", {}, 3, {3}},
        ClickCase{"DownMemberStaysDown", {1}, 1, {1}},
        ClickCase{"OtherParentSameGroupUntouched", {0, kOtherParent}, 1,
                  {1, kOtherParent}},
        ClickCase{"ReleasableSwitchGoesDown", {}, 4, {4}},
        ClickCase{"ReleasableSwitchGoesUp", {4, 0}, 4, {0}},
        ClickCase{"NonReleasableSwitchStaysDown", {5}, 5, {5}},
        ClickCase{"PushButtonNeverStaysDown", {0}, 6, {0}}),
    [](const testing::TestParamInfo<ClickCase>& param) { return param.param.name; });

TEST_F(SpeedButtonGroups, SetDownReleasesSiblingsWithoutClick) {
  PutDown({0, kOtherParent});
  buttons_[2]->SetDown(true);
  EXPECT_EQ(DownButtons(), (std::set<int>{2, kOtherParent}));

  // Code may raise the down button of a group, which a click on it would not, and a group 0 button
  // stays up even when told to go down. That leaves only button 7.
  buttons_[2]->SetDown(false);
  buttons_[6]->SetDown(true);
  EXPECT_EQ(DownButtons(), (std::set<int>{kOtherParent}));
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(SpeedButtonGroups, DisabledButtonIgnoresClicks) {
  PutDown({0});
  buttons_[1]->setEnabled(false);
  Click(*buttons_[1]);
  EXPECT_EQ(DownButtons(), (std::set<int>{0}));
  EXPECT_TRUE(clicks_.empty());
}

TEST(SpeedButtonLook, DownButtonIsDrawnDarker) {
  QWidget panel;
  SpeedButton button(&panel);
  button.setGeometry(0, 0, 60, 24);
  // A group other than 0 is needed, or SetDown(true) would have no effect and both images would be
  // alike.
  button.SetGroupIndex(3);
  const double up = MeanLightness(button.grab().toImage());
  button.SetDown(true);
  const double down = MeanLightness(button.grab().toImage());
  // The margin asks for more than a trace of difference: with 0.90 up, down must be below 0.85.
  EXPECT_LT(down, up - 0.05);
}

TEST(SpeedButtonLook, FontColourShowsInTheText) {
  SpeedButton button;
  button.setGeometry(0, 0, 60, 24);
  button.setText("WWWW");
  button.SetFontColor(Qt::red);
  EXPECT_EQ(button.FontColor(), QColor(Qt::red));

  const QImage image = button.grab().toImage();
  int redPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Smoothed letter edges blend the red with the background, so near red counts too and a
      // handful of pixels is enough.
      if (pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90) ++redPixels;
    }
  }
  EXPECT_GT(redPixels, 10);
}

}  // namespace
