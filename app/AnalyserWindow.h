#pragma once

#include <QWidget>
#include <string>

#include "settings/AnalyserSettings.h"
#include "measure/Analyser.h"
#include "scope/BufferPass.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class FrequencyPlot;
class MeasurementTable;
class XyView;
namespace ui {
class Prompts;
}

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
  bool BufferMeasured(BufferFrames frames, const PanelSnapshot& panel,
                      const TraceControls& traces, const AnalysisResult& pass,
                      const Calibration& calibration, uint32_t sampleRate);
  const AnalyserResult& Result() const { return analyser_.Result(); }
  // Place and choices into the settings file; a failure is shown in the error box.
  void SaveSettings();
  // The table's text for a row by its name ("RMS", ...) and channel column (0 A, 1 B).
  QString Cell(const QString& row, int column) const;

  MeasurementTable* Table;
  FrequencyPlot* Spectrum;
  XyView* Xy;
  QPushButton* SingleShot;
  QComboBox* WindowChoice;
  QSpinBox* AverageChoice;
  QComboBox* AxisChoice;
  QPushButton* ExportCsv;
  QPushButton* ExportPng;
  QPushButton* Calibrate;  // opens the calibration dialog
  QLabel* State;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ChoicesChanged();
  void ShowTable();
  void ExportCsvClick();
  void ExportPngClick();
  AnalyserSettings Current() const;

  std::string settingsPath_;
  ui::Prompts& prompts_;
  char decimalSeparator_;
  Analyser analyser_;
};
