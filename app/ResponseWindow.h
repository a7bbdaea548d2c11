#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measure/StepResponse.h"
#include "session/ResponseSweep.h"
#include "settings/ResponseSettings.h"

namespace ui {
class Prompts;
}

class QCheckBox;
class QComboBox;
class QStackedWidget;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace app {

class DistortionPlot;
class OutputBox;
class ResponsePlot;

// The frequency response of what lies between the output and the inputs: a stepped-sine sweep
// played on the output, channel A taking it back as the reference and B through the device
// under test, gain and phase of B / A and B's distortion at every step. A stored reference
// sweep (a loopback of the sound card alone) can be shown, or taken off the next sweep. Its
// second mode steps the level at one frequency instead, B's distortion against the level
// showing where the device under test starts to clip.
class ResponseWindow : public QWidget {
  Q_OBJECT
 public:
  using MakeOutputs = std::function<std::unique_ptr<waveout::WaveOutBackend>()>;
  // The capture's sample rate while it runs; nothing while it is stopped. A sweep ends when
  // the capture stops.
  using CaptureRate = std::function<std::optional<uint32_t>()>;

  // The choices are kept in section Response of the settings file at settingsPath.
  ResponseWindow(MakeOutputs makeOutputs, CaptureRate captureRate, std::string settingsPath,
                 ui::Prompts& prompts, char decimalSeparator, QWidget* parent = nullptr);
  ~ResponseWindow() override;

  // Whether the signal generator plays (or fades out) on the output named: a sweep is not
  // started on it then, the generator's signal would be measured with the sweep's.
  void WatchGenerator(std::function<bool(const QString& output)> generatorPlaysOn) {
    generatorPlaysOn_ = std::move(generatorPlaysOn);
  }
  // A sweep runs on the output named.
  bool PlaysOn(const QString& output) const;

  // Every buffer the panel captures (A and B of each frame in turn), while a sweep runs.
  void Captured(std::span<const int16_t> frames, uint32_t sampleRate);
  bool Running() const { return sweep_.Running(); }
  const session::ResponseSweep& Sweep() const { return sweep_; }
  // The figures as shown: the sweep's, or relative to the reference.
  std::vector<measure::ResponsePoint> Shown() const;

  OutputBox* Output;
  QComboBox* Mode;  // "Frequency sweep", "Level sweep"
  QDoubleSpinBox* F1;
  QDoubleSpinBox* F2;
  QSpinBox* PointsPerDecade;
  QDoubleSpinBox* Level;
  // The level sweep's frequency, and the levels it runs between in steps.
  QDoubleSpinBox* Frequency;
  QDoubleSpinBox* LevelFrom;
  QDoubleSpinBox* LevelTo;
  QDoubleSpinBox* LevelStep;
  QCheckBox* AutoStep;
  QDoubleSpinBox* StepSeconds;
  QPushButton* StartStop;
  QPushButton* StoreReference;
  QCheckBox* Relative;
  QCheckBox* ShowDistortion;  // the frequency sweep's distortion in place of gain and phase
  QPushButton* ExportCsv;
  QPushButton* ExportPng;
  QPushButton* SaveRecording;
  QLabel* State;
  ResponsePlot* Plot;
  DistortionPlot* Distortion;
  bool LevelMode() const;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartStopClick();
  void StoreReferenceClick();
  void ExportCsvClick();
  void ExportPngClick();
  void SaveRecordingClick();
  void ShowSweep();
  void ShowMode();
  void ShowChoices(const settings::ResponseSettings& settings);
  settings::ResponseSettings Current() const;
  void SaveSettings();
  // The levels the steps played: a level sweep's axis.
  std::vector<double> LevelsPlayed() const;
  std::optional<QString> SaveName(const QString& title, const QString& name,
                                  const QString& filter, const QString& extension);
  void Write(const QString& name, std::string_view bytes);

  CaptureRate captureRate_;
  std::function<bool(const QString& output)> generatorPlaysOn_;
  std::string settingsPath_;
  ui::Prompts& prompts_;
  char decimalSeparator_;
  session::ResponseSweep sweep_;
  double levelPlayed_ = 0.0;
  std::vector<measure::ResponsePoint> reference_;
  bool levelSweep_ = false;  // what the sweep measured was a level sweep
  QStackedWidget* plots_;
  QWidget* frequencyFields_;
  QWidget* levelFields_;
};

}  // namespace app
