#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "audio/OutputSignal.h"
#include "platform/waveout/WaveOut.h"
#include "session/Playback.h"

class OutputBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// The signal generator on the sound card's output: a device of those that play, and per channel
// the wave, its frequency and level; B's phase after A's. It starts at a safe level, and every
// change fades in, so that nothing is blown or clicks.
class GeneratorWindow : public QWidget {
  Q_OBJECT
 public:
  using MakeOutputs = std::function<std::unique_ptr<waveout::WaveOutBackend>()>;
  static constexpr uint32_t Rate = 48000;

  explicit GeneratorWindow(MakeOutputs makeOutputs, QWidget* parent = nullptr);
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
  QPushButton* StartStop;
  QLabel* State;

  bool Playing() const { return playback_.IsOpen(); }
  // Fading out: the device stays open until what is queued has played.
  bool Stopping() const { return stopping_; }
  audio::OutputSettings Settings() const;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ChannelControls MakeChannel(const QString& name);
  void StartStopClick();
  void SettingsChanged();
  void ShowState();

  std::unique_ptr<audio::OutputSynth> synth_;
  bool stopping_ = false;
  int64_t silentFrames_ = 0;  // rendered since the fade-out ended
  session::Playback playback_;
};
