// The measuring controls of the front panel, and what the pass over each buffer shows on it.
#include <QCoreApplication>
#include <QGroupBox>
#include <QScrollBar>

#include "app/AnalyserWindow.h"
#include "app/ReadoutLabel.h"
#include "app/ScopeImage.h"
#include "app/TSoundMeter.h"
#include "scope/BufferPass.h"
#include "scope/Graticule.h"
#include "platform/canvas/ClassicColours.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SpeedButton.h"

namespace app {

namespace {

using ui::Q;

// The range (1..4, the buttons' tags) whose button is down.
int32_t PressedRange(std::initializer_list<ui::SpeedButton*> buttons) {
  for (ui::SpeedButton* button : buttons) {
    if (button->Down()) return button->Tag();
  }
  return 1;
}

QString PressedCaption(std::initializer_list<ui::SpeedButton*> buttons) {
  for (ui::SpeedButton* button : buttons) {
    if (button->Down()) return button->text();
  }
  return {};
}

// Set only when it changes: the lamp is lit or dark for buffer after buffer.
void SetPanelColour(QWidget* panel, const QColor& colour) {
  if (panel->palette().color(QPalette::Window) == colour) return;
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  panel->setPalette(palette);
}

}  // namespace

measure::PanelSnapshot TSoundMeter::TakeSnapshot() const {
  measure::PanelSnapshot snapshot;
  snapshot.A.Range = PressedRange({L03, L3, L30, L3A});
  snapshot.B.Range = PressedRange({R03, R3, R30, R3A});
  snapshot.A.SwitchDown = ChA->Down();
  snapshot.B.SwitchDown = ChB->Down();
  snapshot.A.HzDown = ACactiveL->Down();
  snapshot.B.HzDown = ACactiveR->Down();
  snapshot.A.TriggerDown = TriggerL->Down();
  snapshot.B.TriggerDown = TriggerR->Down();
  snapshot.A.TriggerEnabled = TriggerL->isEnabled();
  snapshot.B.TriggerEnabled = TriggerR->isEnabled();
  snapshot.A.TrigLevelPosition = TrigLevelL->value();
  snapshot.B.TrigLevelPosition = TrigLevelR->value();
  snapshot.Hold = Hold->Down();
  snapshot.RawMode = rawMode_;
  return snapshot;
}

scope::TraceControls TSoundMeter::TakeTraceControls() const {
  scope::TraceControls traces;
  traces.A = {LZero->value(), LGain->value()};
  traces.B = {RZero->value(), RGain->value()};
  traces.RawDataDown = RawData->Down();
  return traces;
}

scope::GraticuleInputs TSoundMeter::CurrentGraticule() const {
  scope::GraticuleInputs inputs;
  inputs.TimeBaseCaption = PressedCaption({T44k1, T16k, T6k, T2k});
  inputs.SampleRate = session_.SampleRate();
  inputs.LabelA = PressedCaption({L03, L3, L30, L3A}).toStdString();
  inputs.LabelB = PressedCaption({R03, R3, R30, R3A}).toStdString();
  inputs.DecimalSeparator = platform_.DecimalSeparator;
  return inputs;
}

void TSoundMeter::DrawGraticule() {
  const std::optional<scope::LegendFailure> failure =
      scope::DrawGraticule(Oscilloscope->Picture(), session_.GraticuleBitmap(), CurrentGraticule());
  Oscilloscope->update();
  if (failure) platform_.Prompts->Error(failure->Message);
}

void TSoundMeter::ScopeScreenScaleChanged(qreal scale) {
  Guard([this, scale] {
    // A scope painted before start-up has no time base to draw yet.
    if (!session_.HasDevices()) return;
    Oscilloscope->Picture().SetScreenScale(scale);
    session_.GraticuleBitmap().SetScreenScale(scale);
    // Drawn on a scratch picture: the scope's own keeps its traces, and a held one stays held.
    // The graticule is the one drawn before, so a legend that failed then has been reported.
    canvas::Canvas scratch;
    scratch.SetScreenScale(scale);
    scope::DrawGraticule(scratch, session_.GraticuleBitmap(), CurrentGraticule());
    Oscilloscope->update();
  });
}

void TSoundMeter::BufferDone() {
  Guard([this] {
    if (session_.BufferDone() && platform_.AfterPass) platform_.AfterPass();
  });
}

canvas::Canvas& TSoundMeter::Picture() { return Oscilloscope->Picture(); }

void TSoundMeter::HoldPicture() {
  Hold->SetDown(true);
  HoldClick();
}

void TSoundMeter::ShowPass(const measure::AnalysisResult& result, bool pictureChanged) {
  if (pictureChanged) Oscilloscope->ShowChanges();
  triggerEnabled_ = result.Trigger.TriggerEnabled;
  Synchronized->setEnabled(triggerEnabled_);
  SetPanelColour(Synchronized, result.Trigger.Synchronized == measure::IndicatorColour::Yellow
                                   ? QColor(canvas::ClYellow)
                                   : palette().color(QPalette::Button));
  DisplayL->setText(Q(result.A.Display));
  LFrequency->setText(Q(result.A.FrequencyText));
  DisplayR->setText(Q(result.B.Display));
  RFrequency->setText(Q(result.B.FrequencyText));
}

// A channel's switch enables its controls and readouts; switched off, the readouts blank at
// once. A buffer waiting meanwhile is analysed before the click returns.
void TSoundMeter::ChannelSwitchClick(bool on, std::initializer_list<QWidget*> controls,
                                     ReadoutLabel* display, ReadoutLabel* frequency) {
  Guard([&] {
    for (QWidget* control : controls) control->setEnabled(on);
    if (!on) {
      display->setText("     ");
      frequency->setText("     ");
    }
    QCoreApplication::processEvents();
  });
}

void TSoundMeter::ChAClick() {
  ChannelSwitchClick(ChA->Down(), {LGain, LZero, TrigLevelL, ACactiveL, ValueL, FrequencyL},
                     DisplayL, LFrequency);
}

void TSoundMeter::ChBClick() {
  ChannelSwitchClick(ChB->Down(), {RGain, RZero, TrigLevelR, ACactiveR, ValueR, FrequencyR},
                     DisplayR, RFrequency);
}

void TSoundMeter::TriggerEnableClick() {
  const settings::PanelCaptions& p = settings_.Panel;
  if (!triggerEnabled_) {
    TriggerEnable->setText(Q(p.TriggerDisable));
    TriggerL->setEnabled(true);
    TriggerL->SetDown(true);
    TriggerR->setEnabled(true);
    triggerEnabled_ = true;
  } else {
    TriggerEnable->setText(Q(p.Trigger));
    TriggerL->setEnabled(false);
    TriggerR->setEnabled(false);
    triggerEnabled_ = false;
  }
}

void TSoundMeter::HoldClick() {
  const settings::PanelCaptions& p = settings_.Panel;
  Hold->SetFontColor(Hold->Down() ? canvas::ClRed : canvas::ClGreen);
  Hold->setText(Q(Hold->Down() ? p.Release : p.Hold));
}

void TSoundMeter::RawDataClick() {
  const settings::PanelCaptions& p = settings_.Panel;
  if (!rawMode_) {
    RawData->setText(Q(p.RawData));
    rawMode_ = true;
  } else if (settings_.Cal.IsCalibrated()) {
    RawData->setText(Q(p.Calibrated));
    rawMode_ = false;
  }
}

}  // namespace app
