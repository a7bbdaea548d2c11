// The front panel's controls: names, places, captions, groups, fonts and colours.
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include "app/ComboDeviceBox.h"
#include "app/ReadoutLabel.h"
#include "app/ScopeImage.h"
#include "app/TSoundMeter.h"
#include "platform/canvas/ClassicColours.h"
#include "platform/ui/LightPalette.h"
#include "platform/ui/WindowFont.h"
#include "platform/ui/SpeedButton.h"

namespace app {

namespace {

// Builds the front panel in fixed pixels. Small helpers create a control, name it, place it within
// its parent and give it its font or colours, and BuildLayout calls them from the outer panels
// inwards. The pointers stay in TSoundMeter, where the key, snapshot and recording methods use
// them without a check, so BuildLayout has to run before those. Qt parents own the controls. The
// captions are starting texts; those of Trigger, Hold, Raw data and Saving are replaced from the
// settings as their state changes.
template <typename Widget>
Widget* Bold(Widget* widget) {
  // Starts from the widget's present font, so that only the weight changes.
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
  return widget;
}

// Returns the widget in its own type, so that creating, placing and Bold can be chained in one
// expression. The place counts from the parent's top left corner.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

QFrame* MakePanel(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* panel = Place(new QFrame(parent), name, left, top, width, height);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  return panel;
}

QFrame* MakeReadoutPanel(QWidget* parent, const char* name, int left, int top, int width,
                         int height) {
  QFrame* panel = MakePanel(parent, name, left, top, width, height);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, canvas::ClTeal);
  panel->setPalette(palette);
  // A plain child widget does not paint its own background; without this the teal would not show.
  panel->setAutoFillBackground(true);
  return panel;
}

// The seven-segment face by family and style name, so that no locale's font matching can give
// an upright or other face instead, at the largest size up to pixelSize whose every segment
// shows within height.
QFont ReadoutFont(int pixelSize, bool bold, int height) {
  QFont font;
  font.setFamilies({"NI7SEG", "DSEG7 Classic"});
  font.setStyleName(bold ? "Bold Italic" : "Italic");
  font.setBold(bold);
  font.setItalic(true);
  // Shrinks a pixel at a time until the digits fit. If no size fits, the font is left at 2 pixels,
  // the last size tried.
  for (; pixelSize > 1; --pixelSize) {
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    // The label centres the line; the glyphs must lie inside it with a pixel to spare above
    // and below, so that no rounding at any screen scale cuts a segment.
    const int baseline = (height - metrics.height()) / 2 + metrics.ascent();
    // The rectangle is relative to the baseline, so its top is negative. With a height of 18, a
    // line height of 20 and an ascent of 16, the baseline is (18 - 20) / 2 + 16 = 15; glyphs from
    // -13 to -1 then cover rows 2 to 14, inside the allowed 1 to 16.
    const QRect glyphs = metrics.tightBoundingRect(QStringLiteral("0123456789-"));
    if (baseline + glyphs.top() >= 1 && baseline + glyphs.bottom() < height - 1) break;
  }
  return font;
}

// The label is given its right edge, not its left and width: for DisplayL 72 + 25 = 97, the full
// width of the panel ValueL.
ReadoutLabel* MakeReadout(QWidget* parent, const char* name, int left, int top, int width,
                          int height, const char* caption, int pixelSize, bool bold) {
  auto* label = new ReadoutLabel(parent, left + width, top, height);
  label->setObjectName(name);
  label->setFont(ReadoutFont(pixelSize, bold, height));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, canvas::ClLime);
  label->setPalette(palette);
  label->setText(caption);
  return label;
}

// The group number ties buttons together: the four ranges of a channel share one, as do the four
// time bases and the two trigger channels. A new independent button needs a number not yet used.
ui::SpeedButton* MakeToggle(QWidget* parent, const char* name, int left, int top, int width,
                            int height, const char* caption, int group, bool bold = false) {
  auto* button = Place(new ui::SpeedButton(parent), name, left, top, width, height);
  button->setText(caption);
  button->SetGroupIndex(group);
  return bold ? Bold(button) : button;
}

QPushButton* MakePush(QWidget* parent, const char* name, int left, int top, int width,
                      int height, const char* caption) {
  return Bold(Place(new QPushButton(caption, parent), name, left, top, width, height));
}

// The start value 0 has to lie within the range, or Qt moves it to the nearest end. It is the
// middle of a Zero slider and the low end of a Gain or trigger level, which a vertical scroll bar
// has at the top.
QScrollBar* MakeSlider(QWidget* parent, const char* name, int left, int top, int height,
                       int minimum, int maximum) {
  auto* bar = Place(new QScrollBar(Qt::Vertical, parent), name, left, top, 7, height);
  bar->setRange(minimum, maximum);
  // The trough moves the thumb by one, as the arrows do: these sliders set levels step by step.
  bar->setPageStep(1);
  bar->setSingleStep(1);
  bar->setValue(0);
  return bar;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, int left, int top, int width,
                     int height, const char* caption) {
  // Bold, and so is everything inside it.
  return Bold(Place(new QGroupBox(caption, parent), name, left, top, width, height));
}

}  // namespace

const char* const TSoundMeter::ScopeHint =
    "Click to save the screen picture; a right click opens the menu with the analyser (F2).";

// A parent must exist before its children, because its pointer is handed to them at once: Panel1,
// then ChannelL, ValueL and DisplayL. Moving a group therefore moves all that is in it.
void TSoundMeter::BuildLayout() {
  setWindowTitle("Kalvinta & Devidozava");
  setFont(ui::WindowFont());
  // The panel's own colours under any desktop theme; its dialogs and the analyser, windows of
  // their own, follow the theme.
  setPalette(ui::LightPalette());

  // The outer frames share a bottom edge at 548: 4 + 544 for the two tall panels and 528 + 20 for
  // the status panel.
  Panel2 = MakePanel(this, "Panel2", 528, 4, 42, 544);
  Panel4 = MakePanel(this, "Panel4", 4, 528, 520, 20);
  Panel1 = MakePanel(this, "Panel1", 574, 4, 169, 544);
  ScrollBox1 = Place(new QFrame(this), "ScrollBox1", 0, 0, 522, 522);
  ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ScrollBox1->setLineWidth(1);

  // The side of 512 is also the unit square from which XyView scales its grid and dots.
  Oscilloscope = Place(new ScopeImage(ScrollBox1), "Oscilloscope", 4, 4, 512, 512);
  // Shown from the start: the menu with the analyser is found only through it.
  Oscilloscope->SetHint(ScopeHint);
  Oscilloscope->SetShowHint(true);

  ChA = MakeToggle(Panel2, "ChA", 8, 4, 23, 16, "A", 5, true);
  // Set without a click, so ChAClick has not run. The channel's controls are enabled by Qt's
  // default, which agrees with a switch that is down.
  ChA->SetDown(true);
  // TakeTraceControls and TakeSnapshot pass the slider positions on unscaled, so another range
  // here changes the values that the drawing and the trigger receive.
  LZero = MakeSlider(Panel2, "LZero", 10, 24, 241, -128, 128);
  LGain = MakeSlider(Panel2, "LGain", 26, 24, 116, 0, 100);
  TrigLevelL = MakeSlider(Panel2, "TrigLevelL", 26, 148, 116, 0, 16000);
  // Channel B repeats channel A's column 264 pixels lower: 4 becomes 268, 24 becomes 288 and 148
  // becomes 412.
  ChB = MakeToggle(Panel2, "ChB", 8, 268, 23, 16, "B", 6, true);
  ChB->SetReleasable(true);
  ChB->SetDown(true);
  RZero = MakeSlider(Panel2, "RZero", 10, 288, 241, -128, 128);
  RGain = MakeSlider(Panel2, "RGain", 26, 288, 116, 0, 100);
  TrigLevelR = MakeSlider(Panel2, "TrigLevelR", 26, 412, 116, 0, 16000);

  ChannelL = MakeGroup(Panel1, "ChannelL", 8, 8, 153, 89, " Channel A   ");
  // ChAClick disables this panel and FrequencyL, and Qt disables the labels inside along with
  // them.
  ValueL = MakeReadoutPanel(ChannelL, "ValueL", 8, 16, 97, 33);
  DisplayL = MakeReadout(ValueL, "DisplayL", 72, 8, 25, 18, "0  ", 19, true);
  FrequencyL = MakeReadoutPanel(ChannelL, "FrequencyL", 8, 56, 73, 25);
  LFrequency = MakeReadout(FrequencyL, "LFrequency", 52, 4, 13, 13, "0 ", 14, false);
  ACactiveL = MakeToggle(ChannelL, "ACactiveL", 85, 56, 20, 25, "Hz", 7);
  // The buttons are 17 high at steps of 16, so that neighbours overlap by one pixel. The captions
  // are also the labels that CurrentGraticule hands to the graticule.
  L03 = MakeToggle(ChannelL, "L03", 110, 16, 35, 17, "0.3 V", 1);
  L3 = MakeToggle(ChannelL, "L3", 110, 32, 35, 17, "3 V", 1);
  L30 = MakeToggle(ChannelL, "L30", 110, 48, 35, 17, "30 V", 1);
  L3A = MakeToggle(ChannelL, "L3A", 110, 64, 35, 17, "3 A", 1);

  ChannelR = MakeGroup(Panel1, "ChannelR", 7, 104, 154, 89, " Channel B  ");
  ValueR = MakeReadoutPanel(ChannelR, "ValueR", 8, 16, 97, 33);
  DisplayR = MakeReadout(ValueR, "DisplayR", 72, 8, 25, 18, "0  ", 19, true);
  FrequencyR = MakeReadoutPanel(ChannelR, "FrequencyR", 8, 56, 73, 25);
  RFrequency = MakeReadout(FrequencyR, "RFrequency", 52, 4, 13, 13, "0 ", 14, false);
  ACactiveR = MakeToggle(ChannelR, "ACactiveR", 85, 56, 20, 25, "Hz", 8);
  // A group of its own, so that choosing a range for channel B leaves channel A's alone.
  R03 = MakeToggle(ChannelR, "R03", 110, 16, 35, 17, "0.3 V", 2);
  R3 = MakeToggle(ChannelR, "R3", 110, 32, 35, 17, "3 V", 2);
  R30 = MakeToggle(ChannelR, "R30", 110, 48, 35, 17, "30 V", 2);
  R3A = MakeToggle(ChannelR, "R3A", 110, 64, 35, 17, "3 A", 2);
  // PressedRange returns these tags as the range number, so the order of the lists matters: L30
  // down gives 3. It gives 1 when no button is down.
  int tag = 1;
  for (ui::SpeedButton* range : {L03, L3, L30, L3A}) range->SetTag(tag++);
  tag = 1;
  for (ui::SpeedButton* range : {R03, R3, R30, R3A}) range->SetTag(tag++);

  WaveInDevices = Place(new DeviceComboBox(Panel1), "WaveInDevices", 6, 200, 155, 21);

  TriggerEnable = MakeToggle(Panel1, "TriggerEnable", 8, 228, 153, 26, "Trigger", 14, true);
  TriggerEnable->SetReleasable(true);
  TriggerL = MakeToggle(Panel1, "TriggerL", 6, 260, 57, 24, "A", 4, true);
  Synchronized = MakePanel(Panel1, "Synchronized", 72, 260, 24, 24);
  // SetPanelColour lights the lamp through the palette's Window colour, which shows only if the
  // panel fills its background.
  Synchronized->setAutoFillBackground(true);
  TriggerR = MakeToggle(Panel1, "TriggerR", 104, 260, 57, 24, "B", 4, true);

  TimeBase = MakeGroup(Panel1, "TimeBase", 8, 294, 153, 52, " Time base [ms/div]: ");
  // ChangeTimeBase pairs these buttons with 44100, 16000, 6000 and 2000 samples per second, while
  // the graticule takes the caption. A change to one needs the other changed to match.
  T44k1 = MakeToggle(TimeBase, "T44k1", 8, 17, 33, 24, "1", 3);
  T16k = MakeToggle(TimeBase, "T16k", 43, 17, 33, 24, "3", 3);
  T6k = MakeToggle(TimeBase, "T6k", 77, 17, 33, 24, "10", 3);
  T2k = MakeToggle(TimeBase, "T2k", 112, 17, 33, 24, "30", 3);

  Definition = MakePush(Panel1, "Definition", 6, 352, 155, 26, "Saving definition");
  RawData = MakeToggle(Panel1, "RawData", 6, 384, 155, 26, "Raw data", 10, true);
  RawData->SetReleasable(true);
  StartStop = MakeToggle(Panel1, "StartStop", 6, 416, 75, 26, "Start", 9, true);
  Hold = MakeToggle(Panel1, "Hold", 86, 416, 75, 26, "Hold", 12, true);
  Hold->SetReleasable(true);
  Saving = MakeToggle(Panel1, "Saving", 6, 448, 155, 26, "Start saving", 11, true);
  About = MakePush(Panel1, "About", 6, 482, 75, 26, "About");
  Help = MakePush(Panel1, "Help", 86, 482, 75, 26, "Help");
  Close = MakePush(Panel1, "Close", 6, 514, 155, 26, "Close");

  StatusBar1 = Place(new QStatusBar(Panel4), "StatusBar1", 1, 0, 518, 19);
  // A grip would resize the whole window, whose controls keep fixed places.
  StatusBar1->setSizeGripEnabled(false);

  MyTimer = new QTimer(this);
  MyTimer->setObjectName("MyTimer");
  // Only a starting value: the timer is not started here, and StartTimer sets the interval anew.
  MyTimer->setInterval(1000);
}

}  // namespace app
