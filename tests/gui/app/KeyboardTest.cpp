// The front panel from the keyboard: the keys of its buttons, the sliders' arrows, the order of
// Tab, Escape with a list open, and the tool tips that tell all of it.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/AnalyserWindow.h"
#include "app/GeneratorWindow.h"
#include "app/ResponseWindow.h"
#include "app/ScopeImage.h"
#include "platform/ui/SpeedButton.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

// Each test starts the whole program on minimal settings and drives its real window with simulated
// keys, then reads the result back from the buttons, the session or the focus. Qt hands out focus
// and shortcuts only in the active window, so the fixture waits for activation before a test body
// runs, and tests that open a second window wait again for that one.
class KeyboardTest : public SoundMeterFixture {
 protected:
  void SetUp() override {
    WriteSettings(Minimal);
    ASSERT_TRUE(Start());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // A key as a person presses it, to whatever has the focus in that window.
  void Press(QKeyCombination key, QWidget* in = nullptr) {
    // The key goes to the child that last had the focus in that window, or to the window itself
    // when none had, so a focused control gets its chance at the key before the window's shortcuts
    // do.
    if (in == nullptr) in = window.get();
    QTest::keyClick(in->focusWidget() ? in->focusWidget() : in, key.key(),
                    key.keyboardModifiers());
    Pump();
  }
};

// One long sequence: each press builds on the state the earlier ones left, so the steps can't be
// reordered. The first Space starts the capture and the last one stops it.
TEST_F(KeyboardTest, KeysWorkTheButtonsAsClicksDo) {
  app::TSoundMeter& w = *window;
  Press(Qt::Key_Space);
  EXPECT_TRUE(w.Session().Engine().CaptureRunning());
  EXPECT_EQ(w.StartStop->text(), "Stop");
  Press(Qt::Key_H);
  EXPECT_TRUE(w.Hold->Down());
  EXPECT_EQ(w.Hold->text(), "Release");
  Press(Qt::Key_3);
  EXPECT_TRUE(w.T6k->Down());
  EXPECT_EQ(w.Session().Engine().SampleRate(), 6000u);
  EXPECT_TRUE(w.Session().Engine().CaptureRunning()) << "the time base keeps the capture running";
  Press(Qt::Key_F6);
  EXPECT_TRUE(w.L3->Down());
  Press(Qt::ShiftModifier | Qt::Key_F7);
  EXPECT_TRUE(w.R30->Down());
  EXPECT_TRUE(w.L3->Down()) << "Shift picks channel B's range only";
  // Pressed before T on purpose: the same kind of key, B, takes effect further down once the
  // trigger is on.
  Press(Qt::Key_A);
  EXPECT_FALSE(w.TriggerL->Down()) << "the source keys do nothing while the trigger is off";
  Press(Qt::Key_T);
  EXPECT_TRUE(w.TriggerEnabled());
  Press(Qt::Key_B);
  EXPECT_TRUE(w.TriggerR->Down());
  Press(Qt::Key_C);
  EXPECT_FALSE(w.ChA->Down());
  EXPECT_FALSE(w.LGain->isEnabled());
  Press(Qt::Key_F4);
  EXPECT_FALSE(w.ACactiveR->Down());
  Press(Qt::Key_W);
  EXPECT_TRUE(w.RawMode());
  Press(Qt::Key_F1);
  EXPECT_EQ(launcher.HelpTopics().size(), 1u) << "F1 opens the help page";
  Press(Qt::Key_Space);
  EXPECT_FALSE(w.Session().Engine().CaptureRunning());
}

TEST_F(KeyboardTest, AFocusedSliderTakesTheArrowsAndTheOtherKeysStillWork) {
  app::TSoundMeter& w = *window;
  w.LGain->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), w.LGain);
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);
  // The value grows downwards: two presses of Down give 2, and one of Up brings it back to 1.
  EXPECT_EQ(w.LGain->value(), 2);
  Press(Qt::Key_Up);
  EXPECT_EQ(w.LGain->value(), 1);
  Press(Qt::Key_H);
  EXPECT_TRUE(w.Hold->Down());
  // A focused button takes Space itself, as any button does.
  w.Hold->setFocus(Qt::TabFocusReason);
  // H left Hold down, so Space has to release it. Had the key reached the window's own shortcut
  // instead, the capture would be running.
  Press(Qt::Key_Space);
  EXPECT_FALSE(w.Hold->Down());
  EXPECT_FALSE(w.Session().Engine().CaptureRunning());
}

TEST_F(KeyboardTest, TabGoesThroughThePanelAsItReads) {
  app::TSoundMeter& w = *window;
  const std::vector<QWidget*> expected = {
      w.ChA,       w.LZero,     w.LGain,  w.TrigLevelL, w.ChB,    w.RZero,         w.RGain,
      w.TrigLevelR, w.ACactiveL, w.L03,   w.L3,         w.L30,    w.L3A,           w.ACactiveR,
      w.R03,       w.R3,        w.R30,    w.R3A,        w.WaveInDevices, w.TriggerEnable,
      w.T44k1,     w.T16k,      w.T6k,    w.T2k,        w.Definition, w.RawData, w.StartStop,
      w.Hold,      w.Saving,    w.About,  w.Help,       w.Close};
  // The trigger's source buttons are disabled until the trigger is on, so Tab passes them.
  w.ChA->setFocus(Qt::TabFocusReason);
  // The walk starts with ChA already focused, so the loop presses Tab once less than there are
  // entries and both lists end up equally long.
  std::vector<QWidget*> visited{QApplication::focusWidget()};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    Press(Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  // Compared only after the walk, so a control out of place is reported by name along with those
  // after it.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(visited[i], expected[i])
        << i << ": " << (visited[i] ? visited[i]->objectName().toStdString() : "nothing")
        << " instead of " << expected[i]->objectName().toStdString();
  }
}

TEST_F(KeyboardTest, EscapeClosesAnOpenListFirstAndThenTheProgram) {
  app::TSoundMeter& w = *window;
  Press(Qt::Key_I);
  QWidget* list = QApplication::activePopupWidget();
  ASSERT_NE(list, nullptr) << "I opens the device list";
  // Sent straight to the popup, because Press would aim at the main window's focus and miss the
  // open list.
  QTest::keyClick(list, Qt::Key_Escape);
  Pump();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_FALSE(w.Ended());

  // popup() returns at once, where exec() would hold the test in the menu's own event loop.
  w.ScopeMenu->popup(w.mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.ScopeMenu));
  QTest::keyClick(w.ScopeMenu, Qt::Key_Escape);
  Pump();
  EXPECT_FALSE(w.ScopeMenu->isVisible());
  EXPECT_FALSE(w.Ended());

  // With neither list nor menu open, the same key now ends the program.
  Press(Qt::Key_Escape);
  EXPECT_TRUE(w.Ended());
  EXPECT_EQ(quitStatus, 0);
}

TEST_F(KeyboardTest, F2AndEscapeCloseTheAnalyser) {
  for (const Qt::Key closing : {Qt::Key_F2, Qt::Key_Escape}) {
    SCOPED_TRACE(closing == Qt::Key_F2 ? "F2" : "Escape");
    window->AnalyserClick();  // F2 opens it too (AnalyserWindowTest)
    app::AnalyserWindow* analyser = window->Analyser();
    ASSERT_NE(analyser, nullptr);
    analyser->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == analyser; }));
    Press(closing, analyser);
    // The pointer is still used after the close, so closing has to hide the window and not delete
    // it.
    EXPECT_FALSE(analyser->isVisible());
    EXPECT_FALSE(window->Ended()) << "only the analyser closes";
  }
}

TEST_F(KeyboardTest, F9AndF10OpenTheGeneratorAndTheResponseAndEscapeClosesThem) {
  for (const Qt::Key key : {Qt::Key_F9, Qt::Key_F10}) {
    SCOPED_TRACE(key == Qt::Key_F9 ? "F9" : "F10");
    // The window opened in the first pass took the activation, and F10 is meant for the main
    // window, so it must be active again first.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
    Press(key);
    QWidget* opened = key == Qt::Key_F9 ? static_cast<QWidget*>(window->Generator())
                                        : static_cast<QWidget*>(window->Response());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    opened->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == opened; }));
    Press(Qt::Key_Escape, opened);
    EXPECT_FALSE(opened->isVisible());
    EXPECT_FALSE(window->Ended()) << "only the window closes";
  }
}

// Every control tells what it is, and a button its key; the sliders and the "Hz" buttons by
// what they do.
TEST_F(KeyboardTest, EveryControlHasATipAndEveryButtonItsKey) {
  app::TSoundMeter& w = *window;
  for (QWidget* control : w.findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QScrollBar*>(control) &&
        !qobject_cast<QComboBox*>(control)) {
      continue;
    }
    // findChildren also descends into child windows, such as the popup of a combo box with scroll
    // bars of its own; those are not controls of the panel.
    if (control->window() != &w) continue;
    EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
  }
  for (const app::TSoundMeter::PanelKey& key : w.PanelKeys()) {
    // The tip must spell the key as the platform writes it: a button on F6 needs a tip ending in
    // "(F6)".
    const QString name = QKeySequence(key.Key).toString(QKeySequence::NativeText);
    EXPECT_TRUE(key.Button->toolTip().endsWith("(" + name + ")"))
        << key.Button->toolTip().toStdString();
  }
  // The members say L and R, but the user reads channel A and channel B.
  EXPECT_TRUE(w.LZero->toolTip().startsWith("Zero of channel A"));
  EXPECT_TRUE(w.RGain->toolTip().startsWith("Gain of channel B"));
  EXPECT_TRUE(w.TrigLevelL->toolTip().startsWith("Trigger level of channel A"));
  EXPECT_TRUE(w.ACactiveL->toolTip().startsWith("AC or DC reading of channel A"));
  EXPECT_TRUE(w.L3->toolTip().contains(": 3V")) << "a range is named by its caption";
  EXPECT_TRUE(w.Oscilloscope->toolTip().contains("right click opens the menu with the analyser"));
}

}  // namespace
