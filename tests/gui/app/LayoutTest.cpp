/*
 * Starts the window through the fixture and checks the front panel that results: each control's
 * name, parent and geometry, the button groups, and the values and colours at start. The later
 * tests send real key and mouse events and check what the widgets and the session make of them.
 * Each test writes its settings before it calls Start, and those that send events first show the
 * window and wait until it is exposed. Expected positions come from one table; expected states
 * stand in the tests themselves.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "app/ReadoutLabel.h"
#include "app/ScopeImage.h"
#include "platform/ui/SpeedButton.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

// One row of the expected layout; the test looks the widget up by its object name.
struct Place {
  const char* name;
  // Empty for a direct child of the window, whose own object name must then be empty too.
  const char* parent;
  // In pixels relative to the parent, as QWidget::geometry() gives them, so moving a panel leaves
  // the rows of its children as they are.
  int left, top, width, height;
};

// Every control of the front panel where the form puts it.
const Place Places[] = {
    {"Panel2", "", 528, 4, 42, 544},          {"Panel4", "", 4, 528, 520, 20},
    {"Panel1", "", 574, 4, 169, 544},         {"ScrollBox1", "", 0, 0, 522, 522},
    {"Oscilloscope", "ScrollBox1", 4, 4, 512, 512},
    {"ChA", "Panel2", 8, 4, 23, 16},          {"LZero", "Panel2", 10, 24, 7, 241},
    {"LGain", "Panel2", 26, 24, 7, 116},      {"TrigLevelL", "Panel2", 26, 148, 7, 116},
    {"ChB", "Panel2", 8, 268, 23, 16},        {"RZero", "Panel2", 10, 288, 7, 241},
    {"RGain", "Panel2", 26, 288, 7, 116},     {"TrigLevelR", "Panel2", 26, 412, 7, 116},
    {"ChannelL", "Panel1", 8, 8, 153, 89},    {"ValueL", "ChannelL", 8, 16, 97, 33},
    {"DisplayL", "ValueL", 72, 8, 25, 18},    {"FrequencyL", "ChannelL", 8, 56, 73, 25},
    {"LFrequency", "FrequencyL", 52, 4, 13, 13},
    {"ACactiveL", "ChannelL", 85, 56, 20, 25},
    {"L03", "ChannelL", 110, 16, 35, 17},     {"L3", "ChannelL", 110, 32, 35, 17},
    {"L30", "ChannelL", 110, 48, 35, 17},     {"L3A", "ChannelL", 110, 64, 35, 17},
    {"ChannelR", "Panel1", 7, 104, 154, 89},  {"ValueR", "ChannelR", 8, 16, 97, 33},
    {"DisplayR", "ValueR", 72, 8, 25, 18},    {"FrequencyR", "ChannelR", 8, 56, 73, 25},
    {"RFrequency", "FrequencyR", 52, 4, 13, 13},
    {"ACactiveR", "ChannelR", 85, 56, 20, 25},
    {"R03", "ChannelR", 110, 16, 35, 17},     {"R3", "ChannelR", 110, 32, 35, 17},
    {"R30", "ChannelR", 110, 48, 35, 17},     {"R3A", "ChannelR", 110, 64, 35, 17},
    {"WaveInDevices", "Panel1", 6, 200, 155, 21},
    {"TriggerEnable", "Panel1", 8, 228, 153, 26},
    {"TriggerL", "Panel1", 6, 260, 57, 24},   {"Synchronized", "Panel1", 72, 260, 24, 24},
    {"TriggerR", "Panel1", 104, 260, 57, 24}, {"TimeBase", "Panel1", 8, 294, 153, 52},
    {"T44k1", "TimeBase", 8, 17, 33, 24},     {"T16k", "TimeBase", 43, 17, 33, 24},
    {"T6k", "TimeBase", 77, 17, 33, 24},      {"T2k", "TimeBase", 112, 17, 33, 24},
    {"Definition", "Panel1", 6, 352, 155, 26},
    {"RawData", "Panel1", 6, 384, 155, 26},   {"StartStop", "Panel1", 6, 416, 75, 26},
    {"Hold", "Panel1", 86, 416, 75, 26},      {"Saving", "Panel1", 6, 448, 155, 26},
    {"About", "Panel1", 6, 482, 75, 26},      {"Help", "Panel1", 86, 482, 75, 26},
    {"Close", "Panel1", 6, 514, 155, 26},     {"StatusBar1", "Panel4", 1, 0, 518, 19},
};

using LayoutTest = SoundMeterFixture;

TEST_F(LayoutTest, EveryControlHasItsNameParentAndPlace) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  for (const Place& place : Places) {
    SCOPED_TRACE(place.name);
    // findChild searches at every depth, so finding the widget says nothing about where it hangs;
    // the parent is checked separately.
    auto* widget = window->findChild<QWidget*>(place.name);
    // A missing control ends the test here, since the lines below use the pointer.
    ASSERT_NE(widget, nullptr);
    const QWidget* parent = widget->parentWidget();
    EXPECT_EQ(parent->objectName().toStdString(), place.parent[0] ? place.parent : "");
    // An empty name would also fit any unnamed widget in between, so the pointer itself is
    // compared with the window.
    if (!place.parent[0]) {
      EXPECT_EQ(parent, window.get());
    }
    const QRect expected(place.left, place.top, place.width, place.height);
    // QRect::right() is left + width - 1, hence the + 1. DisplayL at left 72 with width 25 has
    // right() 96, so its label must span 0 to 96, a width of 97, which is the whole width of
    // ValueL.
    if (qobject_cast<app::ReadoutLabel*>(widget)) {
      // A readout's text ends where its place does; the label reaches to the parent's left
      // edge, so that a longer reading grows to the left, and keeps its size.
      EXPECT_EQ(widget->geometry(), QRect(0, expected.top(), expected.right() + 1,
                                          expected.height()));
      EXPECT_EQ(widget->minimumSize(), widget->maximumSize());
    } else {
      EXPECT_EQ(widget->geometry(), expected);
    }
  }
  // Panel1 ends at 574 + 169 = 743 across and 4 + 544 = 548 down, which leaves one pixel at the
  // right and at the bottom.
  EXPECT_EQ(window->size(), QSize(744, 549));
  // Equal minimum and maximum sizes mean that the user cannot resize the window, so the fixed
  // places above stay valid.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(LayoutTest, GroupsAndReleasableSwitchesAfterStartUp) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  struct Toggle {
    ui::SpeedButton* button;
    int group;
    bool releasable;
  };
  const app::TSoundMeter& w = *window;
  // Groups 1 to 4 hold several buttons each, none of them releasable: the ranges of A, the ranges
  // of B, the time bases and the trigger sources. From 5 on each listed button has a group of its
  // own and can be released.
  const Toggle toggles[] = {
      {w.L03, 1, false},          {w.L3, 1, false},       {w.L30, 1, false},
      {w.L3A, 1, false},          {w.R03, 2, false},      {w.R3, 2, false},
      {w.R30, 2, false},          {w.R3A, 2, false},      {w.T44k1, 3, false},
      {w.T16k, 3, false},         {w.T6k, 3, false},      {w.T2k, 3, false},
      {w.TriggerL, 4, false},     {w.TriggerR, 4, false}, {w.ChA, 5, true},
      {w.ChB, 6, true},           {w.ACactiveL, 7, true}, {w.ACactiveR, 8, true},
      {w.StartStop, 9, true},     {w.RawData, 10, true},  {w.Saving, 11, true},
      {w.Hold, 12, true},         {w.TriggerEnable, 14, true},
  };
  for (const Toggle& t : toggles) {
    SCOPED_TRACE(t.button->objectName().toStdString());
    EXPECT_EQ(t.button->GroupIndex(), t.group);
    EXPECT_EQ(t.button->Releasable(), t.releasable);
  }
  // The tags count the ranges from 1 to 4 in button order, and start again at 1 for channel B.
  int tag = 1;
  for (ui::SpeedButton* range : {w.L03, w.L3, w.L30, w.L3A}) EXPECT_EQ(range->Tag(), tag++);
  tag = 1;
  for (ui::SpeedButton* range : {w.R03, w.R3, w.R30, w.R3A}) EXPECT_EQ(range->Tag(), tag++);
}

TEST_F(LayoutTest, StartStateOfThePanel) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  const app::TSoundMeter& w = *window;
  EXPECT_TRUE(w.L03->Down());
  EXPECT_TRUE(w.R03->Down());
  EXPECT_TRUE(w.T44k1->Down());
  EXPECT_TRUE(w.ACactiveL->Down());
  EXPECT_TRUE(w.ACactiveR->Down());
  EXPECT_TRUE(w.ChA->Down());
  for (ui::SpeedButton* up : {w.StartStop, w.RawData, w.Saving, w.Hold, w.TriggerEnable}) {
    EXPECT_FALSE(up->Down()) << up->objectName().toStdString();
  }
  // The trigger controls are disabled as long as TriggerEnable is up.
  EXPECT_FALSE(w.TriggerL->isEnabled());
  EXPECT_FALSE(w.TriggerR->isEnabled());
  EXPECT_FALSE(w.Synchronized->isEnabled());
  EXPECT_FALSE(w.TriggerEnabled());
  // 14400 is nine tenths of the slider's maximum of 16000.
  EXPECT_EQ(w.TrigLevelL->value(), 14400);
  EXPECT_EQ(w.TrigLevelR->value(), 14400);
  for (QScrollBar* bar : {w.LZero, w.RZero, w.LGain, w.RGain}) EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(w.LZero->minimum(), -128);
  EXPECT_EQ(w.LZero->maximum(), 128);
  EXPECT_EQ(w.LGain->maximum(), 100);
  EXPECT_EQ(w.TrigLevelL->maximum(), 16000);
  EXPECT_EQ(w.StartStop->text(), "Start");
  EXPECT_EQ(w.StartStop->FontColor(), QColor(0, 128, 0));
  EXPECT_EQ(w.Hold->text(), "Hold");
  EXPECT_EQ(w.Saving->text(), "Start saving");
  EXPECT_EQ(w.Saving->FontColor(), QColor(0, 128, 0));
  EXPECT_EQ(w.RawData->text(), "Calibrated");
  // The interval is already set although the timer does not run yet.
  EXPECT_FALSE(w.MyTimer->isActive());
  EXPECT_EQ(w.MyTimer->interval(), 1000);
  EXPECT_TRUE(w.Oscilloscope->ShowHint());
  EXPECT_EQ(w.Oscilloscope->toolTip(), app::TSoundMeter::ScopeHint);
  // The trailing blanks belong to the text, two for the level and one for the frequency.
  EXPECT_EQ(w.DisplayL->text(), "0  ");
  EXPECT_EQ(w.LFrequency->text(), "0 ");
  EXPECT_EQ(w.DisplayL->palette().color(QPalette::WindowText), QColor(0, 255, 0));
  EXPECT_EQ(w.ValueL->palette().color(QPalette::Window), QColor(0, 128, 128));
  // families() returns the names asked for, not the face found, so this holds on a machine without
  // either font.
  EXPECT_TRUE(w.DisplayL->font().families().contains("NI7SEG"));
  EXPECT_TRUE(w.DisplayL->font().families().contains("DSEG7 Classic"));
  // The classic sizes at most: the face is made smaller where its segments would not show whole
  // (the caption-fit test checks that they do).
  EXPECT_LE(w.DisplayL->font().pixelSize(), 19);
  EXPECT_LE(w.LFrequency->font().pixelSize(), 14);
  // pixelSize() is -1 for a font sized in points, which would pass the upper limit above; this
  // line rules that out.
  EXPECT_GT(w.LFrequency->font().pixelSize(), 0);
  EXPECT_TRUE(w.L3->font().bold());  // inherited from its group box
  // A list to choose from, whose drop-down shows every name whole.
  EXPECT_FALSE(w.WaveInDevices->isEditable());
  // Strictly wider than the longest name, so there is room beyond the bare text. With no devices
  // listed the loop checks nothing.
  for (int i = 0; i < w.WaveInDevices->count(); ++i) {
    EXPECT_GT(w.WaveInDevices->view()->minimumWidth(),
              w.WaveInDevices->view()->fontMetrics().horizontalAdvance(
                  w.WaveInDevices->itemText(i)));
  }
}

TEST_F(LayoutTest, TypingIntoTheDeviceBoxAddsNoEntryAndChangesNoDevice) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QComboBox& box = *window->WaveInDevices;
  // Both are noted before the typing, so the test does not depend on which devices the fixture
  // offers.
  const int entries = box.count();
  const QString selected = box.currentText();
  box.setFocus();
  // The blanks matter as well as the letters: in a box that is not editable, Space opens the list.
  QTest::keyClicks(&box, "no such device");
  QTest::keyClick(&box, Qt::Key_Return);
  Pump();
  EXPECT_EQ(box.count(), entries);
  EXPECT_EQ(box.currentText(), selected);
  // Opening the list lists the devices anew and opens the one in use again, no other.
  EXPECT_EQ(window->Session().Engine().SelectedDevice(), backend->LastDevice()->Index())
      << "no device change";
  // A failed or doubtful device change could have asked the user something; no prompt may have
  // come up.
  EXPECT_TRUE(prompts.Calls().empty());
}

// A click in a slider's trough moves its thumb by one step towards the click, as an arrow does.
TEST_F(LayoutTest, ATroughClickMovesASliderByOne) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  for (QScrollBar* bar : {window->LZero, window->LGain, window->TrigLevelL}) {
    SCOPED_TRACE(bar->objectName().toStdString());
    // The thumb has to be clear of both click points, which lie 12 pixels from the ends. For
    // LZero, 241 pixels high and set to 0, these are y = 229 and y = 12. The lower click adds one
    // and the upper takes it back.
    bar->setValue((bar->minimum() + bar->maximum()) / 2);  // the thumb in the middle
    const int before = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 12));
    EXPECT_EQ(bar->value(), before + 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 12));
    EXPECT_EQ(bar->value(), before);
  }
}

TEST_F(LayoutTest, EscapeWorksAsClose) {
  WriteSettings(Minimal);
  ASSERT_TRUE(Start());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->activateWindow();
  // The key goes to a button deep in the panel, not to the window, so Escape has to work from a
  // focused child too.
  QTest::keyClick(window->Definition, Qt::Key_Escape);
  EXPECT_EQ(quitStatus, 0);
  EXPECT_TRUE(window->Ended());
}

}  // namespace
