// The front panel from the keyboard: a key for every action, the order of Tab, and the tool tips
// that name each control and its key.
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <vector>

#include "app/ReadoutLabel.h"
#include "app/ScopeImage.h"
#include "app/TSoundMeter.h"
#include "platform/ui/FocusMark.h"
#include "platform/ui/SpeedButton.h"

namespace app {

namespace {

// "Space", "Shift+F5": as the tool tips show a key.
QString KeyName(QKeyCombination key) {
  return QKeySequence(key).toString(QKeySequence::NativeText);
}

void Explain(QWidget* control, const QString& what, QKeyCombination key) {
  control->setToolTip(what + " (" + KeyName(key) + ")");
}

}  // namespace

std::vector<TSoundMeter::PanelKey> TSoundMeter::PanelKeys() const {
  using K = Qt::Key;
  const Qt::KeyboardModifier shift = Qt::ShiftModifier;
  return {
      {K::Key_Space, StartStop, "Start or stop the capture"},
      {K::Key_H, Hold, "Hold the picture; the readouts go on"},
      {K::Key_R, Saving, "Start or stop a recording as the saving definitions say"},
      {K::Key_S, Definition, "Saving definitions: what a recording writes, for how long"},
      {K::Key_W, RawData, "Readouts in volts (calibrated) or in raw sample counts"},
      {K::Key_T, TriggerEnable, "Trigger on a rising edge, or run free"},
      {K::Key_A, TriggerL, "Trigger on channel A"},
      {K::Key_B, TriggerR, "Trigger on channel B"},
      {K::Key_1, T44k1, "Time base 1 ms per division (44100 samples per second)"},
      {K::Key_2, T16k, "Time base 3 ms per division (16000 samples per second)"},
      {K::Key_3, T6k, "Time base 10 ms per division (6000 samples per second)"},
      {K::Key_4, T2k, "Time base 30 ms per division (2000 samples per second)"},
      {K::Key_F5, L03, "Range 1 of channel A"},
      {K::Key_F6, L3, "Range 2 of channel A"},
      {K::Key_F7, L30, "Range 3 of channel A"},
      {K::Key_F8, L3A, "Range 4 of channel A"},
      {shift | K::Key_F5, R03, "Range 1 of channel B"},
      {shift | K::Key_F6, R3, "Range 2 of channel B"},
      {shift | K::Key_F7, R30, "Range 3 of channel B"},
      {shift | K::Key_F8, R3A, "Range 4 of channel B"},
      {K::Key_C, ChA, "Channel A on or off: its trace and readouts"},
      {K::Key_D, ChB, "Channel B on or off: its trace and readouts"},
      {K::Key_F3, ACactiveL,
       "AC or DC reading of channel A: down, the mean of the rectified signal and its "
       "frequency; up, the signed mean"},
      {K::Key_F4, ACactiveR,
       "AC or DC reading of channel B: down, the mean of the rectified signal and its "
       "frequency; up, the signed mean"},
      {K::Key_F1, Help, "The help page"},
      {shift | K::Key_F1, About, "About the program"},
      {K::Key_Escape, Close, "Close the program"},
  };
}

void TSoundMeter::BuildKeys() {
  for (const PanelKey& key : PanelKeys()) Explain(key.Button, key.What, key.Key);
  // The range buttons' captions are the settings' labels: the tip names the button by them once
  // they are read (LoadSettings calls ExplainRanges).
  Explain(WaveInDevices, "The input: a sound-server source, a sound card or the built-in "
                         "signal generator", Qt::Key_I);
  const std::pair<QScrollBar*, const char*> sliders[] = {
      {LZero, "Zero of channel A: moves its trace up or down"},
      {LGain, "Gain of channel A: the size of its trace"},
      {TrigLevelL, "Trigger level of channel A"},
      {RZero, "Zero of channel B: moves its trace up or down"},
      {RGain, "Gain of channel B: the size of its trace"},
      {TrigLevelR, "Trigger level of channel B"},
  };
  for (const auto& [slider, what] : sliders) {
    slider->setToolTip(QString(what) + " (Up, Down when it has the focus; Tab reaches it)");
    slider->setAccessibleName(QString(what).section(':', 0, 0));
    slider->setFocusPolicy(Qt::TabFocus);
  }
  // The style draws no focus on a scroll bar this narrow: a ring around it shows where the arrows
  // go.
  new ui::FocusMark(Panel2, {LZero, LGain, TrigLevelL, RZero, RGain, TrigLevelR});
  Synchronized->setToolTip("Lit yellow while the trigger finds its edge");
  for (ReadoutLabel* readout : {DisplayL, DisplayR}) {
    readout->setToolTip("The reading: mean of the rectified signal (AC) or signed mean (DC); "
                        "the analyser (F2) shows the true RMS beside it");
  }
  for (ReadoutLabel* readout : {LFrequency, RFrequency}) {
    readout->setToolTip("Frequency in whole hertz, counted while the \"Hz\" button is down");
  }
  for (QPushButton* button : {Definition, About, Help, Close}) button->setFocusPolicy(Qt::TabFocus);
  WaveInDevices->setFocusPolicy(Qt::StrongFocus);

  // Left to right and top to bottom, as the panel reads.
  const std::vector<QWidget*> order = {
      ChA,      LZero,    LGain,        TrigLevelL,    ChB,      RZero,    RGain,
      TrigLevelR, ACactiveL, L03,       L3,            L30,      L3A,      ACactiveR,
      R03,      R3,       R30,          R3A,           WaveInDevices, TriggerEnable, TriggerL,
      TriggerR, T44k1,    T16k,         T6k,           T2k,      Definition, RawData,
      StartStop, Hold,    Saving,       About,         Help,     Close};
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // The panel opens ready to start: Space presses Start.
  StartStop->setFocus(Qt::OtherFocusReason);
}

void TSoundMeter::keyPressEvent(QKeyEvent* event) {
  // Keys that the control with the focus takes for itself (Space on a button, the arrows on a
  // slider, letters in the device box) reach it first; the rest come here.
  const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
  if (pressed == QKeyCombination(Qt::Key_I)) {
    WaveInDevices->setFocus(Qt::ShortcutFocusReason);
    if (WaveInDevices->isEnabled()) WaveInDevices->showPopup();
    return;
  }
  for (const PanelKey& key : PanelKeys()) {
    if (key.Key == pressed) {
      // As a click: a disabled control does nothing.
      key.Button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void TSoundMeter::ExplainRanges() {
  for (const PanelKey& key : PanelKeys()) {
    for (ui::SpeedButton* range : {L03, L3, L30, L3A, R03, R3, R30, R3A}) {
      if (key.Button != range) continue;
      Explain(range, key.What + QString(": ") + range->text(), key.Key);
    }
  }
}

}  // namespace app
