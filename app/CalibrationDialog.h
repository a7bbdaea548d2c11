#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "measure/InputCalibration.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace app {

// Calibration from a known voltage, while the capture runs: the user applies an AC voltage of
// known RMS (at any frequency the input passes) or a DC voltage to a channel, types its value and
// the range, and presses Calibrate. It shows what the channel reads now under the calibration in
// force, refuses a reading too small or clipped, and hands the new calibration to the program,
// which writes it to the settings file and uses it at once. A zero taken with the input shorted
// comes first when asked.
class CalibrationDialog : public QDialog {
  Q_OBJECT
 public:
  // Installs a calibration in the running program and its settings file; returns why it could
  // not, or nothing.
  using Installer = std::function<std::string(const measure::Calibration& after)>;

  CalibrationDialog(const measure::Calibration& current, char decimalSeparator, Installer install,
                    QWidget* parent = nullptr);

  // Shown for a channel on the range its panel has down.
  void Open(measure::Channel channel, int32_t range);
  // Every buffer the panel measures while the dialog is shown.
  void BufferMeasured(measure::BufferFrames frames, uint32_t sampleRate);

  // What the channel read over the last second, in counts; empty until a second has passed.
  const measure::CalibrationReading& Reading() const {
    return complete_.Frames() ? complete_ : growing_;
  }

  QComboBox* ChannelChoice;
  QComboBox* RangeChoice;
  QComboBox* KindChoice;
  QDoubleSpinBox* Volts;
  QCheckBox* ZeroFirst;
  QLabel* Now;      // the reading under the calibration in force, live
  QLabel* Before;   // the reading when the last calibration was made, under the one before it
  QLabel* Message;  // a refusal or what was written
  QPushButton* CalibrateButton;
  QPushButton* CloseButton;

 public slots:
  void CalibrateClick();

 private:
  measure::CalibrationRequest Request() const;
  // The reading in volts under a calibration, as the panel (rectified mean or DC) and as the
  // analyser's RMS.
  QString Described(const measure::Calibration& calibration) const;
  void ShowNow();
  void StartReading();
  void FillRanges();

  const measure::Calibration& current_;
  char decimalSeparator_;
  Installer install_;
  measure::CalibrationReading growing_;
  measure::CalibrationReading complete_;
};

}  // namespace app
