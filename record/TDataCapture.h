#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "platform/ui/Prompts.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class RadioGroup;
}

namespace record {

// The capture definition dialog: the record type, the sampling period, the capture time and
// the file of the next recording. It fills itself from section Capture of the settings file
// when it is made, stays hidden until shown modally, and stores its values there on Close.
// It keeps nothing beyond its controls: a recording reads them when it starts.
class TDataCapture : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Continual = 0;  // SamplingType entry of the WAV recording
  static constexpr int Sampled = 1;    // and of the CSV recording

  TDataCapture(std::string settingsPath, ui::Prompts* prompts, QWidget* parent = nullptr);

  // Continual or Sampled.
  int RecordType() const;
  // The name in NameOfFile as the system spells it.
  std::string FileName() const;
  // The capture time in whole seconds: 1..9999, or 60..599940 when given in minutes.
  uint32_t CaptureSeconds() const;
  // The entry of SamplingPeriod, 0..7, and its timer interval.
  int SamplingPeriodIndex() const;
  uint32_t SamplingIntervalMs() const;

  // The controls, by their form names.
  ui::RadioGroup* SamplingType;
  ui::RadioGroup* SamplingPeriod;
  ui::RadioGroup* TimeMeasure;
  QLabel* CaptureTimeLabel;
  QLineEdit* CaptureTime;
  QLabel* NameOfFileLabel;
  QLineEdit* NameOfFile;
  QPushButton* Browse;
  QPushButton* Close;

 public slots:
  void SamplingTypeClick();
  void BrowseClick();
  void CloseClick();
  // Escape and the window manager leave the dialog the only way it has: Close.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildLayout();
  void FormCreate();

  std::string settingsPath_;
  ui::Prompts* prompts_;
  QString lastBrowsed_;  // the save dialog offers the name chosen last, not NameOfFile
};

}  // namespace record
