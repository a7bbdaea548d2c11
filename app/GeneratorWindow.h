#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/OutputSignal.h"
#include "measure/BufferFrames.h"
#include "measure/ReadoutUnit.h"
#include "platform/waveout/WaveOut.h"
#include "session/Playback.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace app {

class OutputBox;

// The signal generator on the sound card's output: a device of those that play, and per channel
// the wave, its frequency and level; B's phase after A's. It starts at a safe level, and every
// change fades in, so that nothing is blown or clicks. Levels are in dBFS, or in volts RMS once
// the output is calibrated: "0 dBFS at the output = N V RMS", kept in the settings file and
// measured through a loopback of the output into the calibrated input A.
class GeneratorWindow : public QWidget {
  Q_OBJECT
 public:
  using MakeOutputs = std::function<std::unique_ptr<waveout::WaveOutBackend>()>;
  // The panel's capture runs: the calibration is measured in it.
  using Capturing = std::function<bool()>;
  static constexpr uint32_t Rate = 48000;

  // How long the measurement of the calibration lets the sine settle (the queue, the fade,
  // the loopback's latency), and how long it then measures.
  static constexpr double SettleSeconds = 1.0;
  static constexpr double MeasureSeconds = 0.5;

  // The output calibration is read from and kept in the settings file at settingsPath; the
  // output last chosen in the box at lastOutputPath (LastChoice), and the window opens on it
  // while it is there, stopped.
  GeneratorWindow(MakeOutputs makeOutputs, Capturing capturing, std::string settingsPath,
                  std::string lastOutputPath, char decimalSeparator, QWidget* parent = nullptr);
  ~GeneratorWindow() override;

  OutputBox* Output;
  struct ChannelControls {
    QCheckBox* On;
    QComboBox* Wave;
    QDoubleSpinBox* Frequency;
    QDoubleSpinBox* Level;
  };
  ChannelControls A;
  ChannelControls B;
  QDoubleSpinBox* Phase;
  QComboBox* Unit;              // "dBFS", or "V RMS" once calibrated
  QDoubleSpinBox* FullScale;    // volts RMS of a sine at 0 dBFS; 0 for not calibrated
  QPushButton* MeasureFullScale;
  QPushButton* StartStop;
  QLabel* State;

  bool Playing() const { return playback_.IsOpen(); }
  // Playing, or fading out, on the output named.
  bool PlaysOn(const QString& output) const;
  // Whether a response sweep runs on the output named: the generator does not start on it
  // then, its signal would be measured with the sweep's.
  void WatchSweep(std::function<bool(const QString& output)> sweepPlaysOn) {
    sweepPlaysOn_ = std::move(sweepPlaysOn);
  }
  // Fading out: the device stays open until what is queued has played.
  bool Stopping() const { return stopping_; }
  audio::OutputSettings Settings() const;
  std::optional<double> VoltsAtFullScale() const;
  // The calibration is being measured: the panel's buffers are wanted.
  bool Measuring() const { return measuring_; }
  // Every buffer the panel captures while Measuring, channel A in unitA.
  void Captured(measure::BufferFrames frames, const measure::ReadoutUnit& unitA,
                uint32_t sampleRate);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ChannelControls MakeChannel(const QString& name);
  void StartStopClick();
  void OutputChosen();
  void SettingsChanged();
  void ShowState();
  void UnitChanged();
  void MeasureClick();
  // The measurement of the calibration ends, and says how.
  void EndMeasuring(const QString& text);
  // Sets the calibration and keeps it in the settings file; false, and the reason shown, when
  // the file cannot be written.
  bool SetFullScale(double volts);
  // The level boxes in the unit chosen, showing the same levels.
  void ShowLevelsIn(bool volts, double voltsAtFullScale);
  double LevelDbfs(const QDoubleSpinBox* level) const;

  const Capturing capturing_;
  std::function<bool(const QString& output)> sweepPlaysOn_;
  const std::string settingsPath_;
  const std::string lastOutputPath_;
  const char decimalSeparator_;
  bool levelsInVolts_ = false;
  double levelsVoltsAtFullScale_ = 0.0;  // the calibration the boxes show volts by
  bool measuring_ = false;
  double settleLeft_ = 0.0;   // seconds
  double measuredSeconds_ = 0.0;
  double sumOfSquares_ = 0.0;  // of channel A in volts, over the frames measured
  std::unique_ptr<audio::OutputSynth> synth_;
  bool stopping_ = false;
  int64_t silentFrames_ = 0;  // rendered since the fade-out ended
  session::Playback playback_;
};

}  // namespace app
