// The calibration dialog, opened from the scope's menu and from the analyser: a calibration it
// makes is written to the settings file and used from the next buffer on.
#include <QScrollBar>

#include "app/CalibrationDialog.h"
#include "app/TSoundMeter.h"
#include "settings/CalibrationFile.h"

namespace app {

void TSoundMeter::CalibrationClick() {
  Guard([this] {
    if (!calibration_) {
      calibration_ = new CalibrationDialog(
          settings_.Cal, platform_.DecimalSeparator,
          [this](const measure::Calibration& after) { return InstallCalibration(after); }, this);
      // Closed, the dialog costs the pass nothing.
      session_.AddFeed([this](const session::MeasuredBuffer& buffer) {
        if (calibration_->isVisible()) calibration_->BufferMeasured(buffer.Frames, buffer.SampleRate);
        return false;
      });
    }
    calibration_->Open(measure::Channel::A, TakeSnapshot().A.Range);
  });
}

std::string TSoundMeter::InstallCalibration(const measure::Calibration& after) {
  std::string reason;
  if (!settings::SaveCalibration(platform_.SettingsPath, settings_.Cal, after,
                                 platform_.DecimalSeparator, &reason)) {
    // Nothing changes: a calibration that the next start would not find is not used now either.
    return "Unable to write the calibration to " + platform_.SettingsPath + ": " + reason;
  }
  // The trigger levels are measured down from MaxLevel: the sliders move with it, so that each
  // level stays at the counts it had.
  const int shift = int(after.MaxLevel) - int(settings_.Cal.MaxLevel);
  for (QScrollBar* level : {TrigLevelL, TrigLevelR}) level->setValue(level->value() + shift);
  settings_.Cal = after;
  Log("Calibration written: MaxLevel = " + std::to_string(after.MaxLevel), true);
  DrawGraticule();
  return {};
}

}  // namespace app
