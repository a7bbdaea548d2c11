#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "measure/Analyser.h"
#include "scope/BufferPass.h"
#include "settings/AnalyserSettings.h"

namespace ui {
class Prompts;
}

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace app {

class FrequencyPlot;
class MeasurementTable;
class XyView;

// The analyser window beside the front panel: the measurement table, the spectrum and the XY
// view of the buffers the panel measures. It keeps its place and choices in section Analyser
// of the settings file.
class AnalyserWindow : public QWidget {
  Q_OBJECT
 public:
  AnalyserWindow(std::string settingsPath, ui::Prompts& prompts, char decimalSeparator,
                 QWidget* parent = nullptr);

  // A buffer after the panel's pass over it. Under Hold the last results stay. True when the
  // single shot has caught a triggered buffer and the panel is to hold it.
  bool BufferMeasured(measure::BufferFrames frames, const measure::PanelSnapshot& panel,
                      const scope::TraceControls& traces, const measure::AnalysisResult& pass,
                      const measure::Calibration& calibration, uint32_t sampleRate);
  const measure::AnalyserResult& Result() const { return analyser_.Result(); }
  // Place and choices into the settings file; a failure is shown in the error box.
  void SaveSettings();
  // The table's text for a row by its name ("RMS", ...) and channel column (0 A, 1 B), and why
  // a figure is absent; the harmonics' table by harmonic (2 .. 10) and column (A dBc, A %, B
  // dBc, B %).
  QString Cell(const QString& row, int column) const;
  QString Reason(const QString& row, int column) const;
  QString HarmonicCell(int harmonic, int column) const;

  MeasurementTable* Table;
  MeasurementTable* Harmonics;
  QLabel* Hint;  // why there are no distortion figures, where a choice would give them
  FrequencyPlot* Spectrum;
  XyView* Xy;
  QPushButton* SingleShot;
  QComboBox* WindowChoice;
  QComboBox* LengthChoice;
  QSpinBox* AverageChoice;
  QComboBox* BandwidthChoice;
  QCheckBox* AWeighting;
  QComboBox* UnitChoice;
  QPushButton* SetReference;
  QComboBox* ScaleChoice;
  QComboBox* AxisChoice;
  QCheckBox* PeakHold;
  QPushButton* ExportCsv;
  QPushButton* ExportPng;
  QPushButton* Calibrate;  // opens the calibration dialog
  QLabel* State;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ChoicesChanged();
  void ShowChoices(const settings::AnalyserSettings& settings);
  void SetReferenceClick();
  // The reference in the button's tip, so that its level can be read.
  void ShowReference();
  void ShowTable();
  void ShowScale();
  void ExportCsvClick();
  void ExportPngClick();
  settings::AnalyserSettings Current() const;
  // The offset from a level in dB re the readout's unit to one in the chosen unit, for the
  // channel (0 A, 1 B); empty where the chosen unit cannot be reached, with *reason why.
  std::optional<double> LevelOffsetDb(int channel, QString* reason) const;
  QString LevelUnit() const;

  std::string settingsPath_;
  ui::Prompts& prompts_;
  char decimalSeparator_;
  measure::Analyser analyser_;
  settings::AnalyserSettings saved_;          // what the controls do not hold: the reference
  std::array<double, 2> perCount_{1.0, 1.0};  // each channel's readout unit per count
};

}  // namespace app
