#pragma once

#include <QEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/DebugLog.h"
#include "app/Settings.h"
#include "audio/CaptureEngine.h"
#include "audio/DeviceSelection.h"
#include "measure/BufferAnalysis.h"
#include "measure/Graticule.h"
#include "platform/canvas/Canvas.h"
#include "platform/mixer/Mixer.h"
#include "platform/ui/Prompts.h"
#include "record/CsvRecorder.h"
#include "record/WavRecorder.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;
class FatalFailure;
class ComboDeviceBox;
class TAboutForm;
class TDataCapture;
class ReadoutLabel;
class ScopeImage;
namespace ui {
class Launcher;
class SpeedButton;
}

// What the main window takes from the world outside it, so that tests can give it scripted
// devices and prompts and a quit that does not end the test.
struct SoundMeterPlatform {
  // Builds the wave-in devices once the settings are known (the generator reads its signals
  // from them).
  std::function<std::unique_ptr<wavein::WaveInBackend>(const Settings&)> MakeDevices;
  std::function<std::unique_ptr<mixer::MixerBackend>()> MakeMixers;
  ui::Prompts* Prompts = nullptr;
  ui::Launcher* Launcher = nullptr;
  std::string SettingsPath;
  std::string LogPath = DebugLog::FileName;
  char DecimalSeparator = '.';
  // Ends the program with an exit status.
  std::function<void(int)> Quit;
  // For tests: runs at the end of every buffer pass (to make the pass slow, say).
  std::function<void()> AfterPass;
};

// The front panel.
class TSoundMeter : public QWidget {
  Q_OBJECT
 public:
  // Posted from the device's thread for every buffer it hands back.
  static constexpr QEvent::Type BufferDoneEvent = QEvent::Type(QEvent::User + 1);

  explicit TSoundMeter(SoundMeterPlatform platform, QWidget* parent = nullptr);
  ~TSoundMeter() override;

  // Start-up. Returns false when the program must end instead of showing the window; the exit
  // status is then ExitStatus().
  bool FormCreate();
  int ExitStatus() const { return exitStatus_; }
  bool Ended() const { return ended_; }

  void LoadSettings();
  // The capture definition dialog and the About box, made once the window stands.
  void CreateDialogs();
  TDataCapture* DataCapture = nullptr;
  TAboutForm* AboutForm = nullptr;

  const Settings& Config() const { return settings_; }
  const DeviceSelection& Selection() const { return *selection_; }
  CaptureEngine& Engine() { return *engine_; }
  bool RawMode() const { return rawMode_; }
  bool TriggerEnabled() const { return triggerEnabled_; }
  // How many buffers the cycle has consumed since start-up.
  long BuffersConsumed() const { return buffersConsumed_; }

  // Fixed outer size of the window, as a frame of the classic desktop theme would make it.
  QSize OuterSizeConstraint() const { return outerSize_; }

  // The controls, by their form names.
  QFrame* Panel1;
  QFrame* Panel2;
  QFrame* Panel4;
  QFrame* ScrollBox1;
  ScopeImage* Oscilloscope;
  ui::SpeedButton* ChA;
  QScrollBar* LZero;
  QScrollBar* LGain;
  QScrollBar* TrigLevelL;
  ui::SpeedButton* ChB;
  QScrollBar* RZero;
  QScrollBar* RGain;
  QScrollBar* TrigLevelR;
  QGroupBox* ChannelL;
  QFrame* ValueL;
  ReadoutLabel* DisplayL;
  QFrame* FrequencyL;
  ReadoutLabel* LFrequency;
  ui::SpeedButton* ACactiveL;
  ui::SpeedButton* L03;
  ui::SpeedButton* L3;
  ui::SpeedButton* L30;
  ui::SpeedButton* L3A;
  QGroupBox* ChannelR;
  QFrame* ValueR;
  ReadoutLabel* DisplayR;
  QFrame* FrequencyR;
  ReadoutLabel* RFrequency;
  ui::SpeedButton* ACactiveR;
  ui::SpeedButton* R03;
  ui::SpeedButton* R3;
  ui::SpeedButton* R30;
  ui::SpeedButton* R3A;
  QComboBox* WaveInDevices;
  ui::SpeedButton* TriggerEnable;
  ui::SpeedButton* TriggerL;
  QFrame* Synchronized;
  ui::SpeedButton* TriggerR;
  QGroupBox* TimeBase;
  ui::SpeedButton* T44k1;
  ui::SpeedButton* T16k;
  ui::SpeedButton* T6k;
  ui::SpeedButton* T2k;
  QPushButton* Definition;
  ui::SpeedButton* RawData;
  ui::SpeedButton* StartStop;
  ui::SpeedButton* Hold;
  ui::SpeedButton* Saving;
  QPushButton* About;
  QPushButton* Help;
  QPushButton* Close;
  QStatusBar* StatusBar1;
  QTimer* MyTimer;

 public slots:
  void StartStopClick();
  void CloseClick();
  void ChAClick();
  void ChBClick();
  void TriggerEnableClick();
  void HoldClick();
  void RawDataClick();
  void WaveInDevicesChange();
  void DefinitionClick();
  void AboutClick();
  void HelpClick();
  void OscilloscopeClick();
  void T44k1Click();
  void T16kClick();
  void T6kClick();
  void T2kClick();
  // Recording, in TSoundMeterRecording.cpp.
  void SavingClick();
  void MyTimerTimer();

 public:
  // Paints graticule and legend onto the scope picture and keeps a copy in GraticuleBitmap.
  void DrawGraticule();
  // Draws the screen copies of picture and graticule for a screen of this density; the picture
  // itself is left as it is.
  void ScopeScreenScaleChanged(qreal scale);
  const Canvas& GraticuleBitmap() const { return graticuleBitmap_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the graticule and legend show for the panel as it stands.
  GraticuleInputs CurrentGraticule() const;
  void BuildLayout();
  void SelectInputDevice();
  void NotifyBufferDone();
  void BringPanelToStartState();
  void BufferDone();
  // The measuring half of a pass over a whole buffer: picture, trigger, readouts.
  void MeasureBuffer(const int16_t* samples);
  // The controls that one buffer pass reads, as they stand now.
  PanelSnapshot TakeSnapshot() const;
  void ShowPass(const AnalysisResult& result);
  void ChannelSwitchClick(bool on, std::initializer_list<QWidget*> controls,
                          ReadoutLabel* display, ReadoutLabel* frequency);
  void Shutdown();
  void ChangeTimeBase();
  // The device stopped working: capture stops, a recording ends with all it holds, and the
  // user may choose another device.
  void DeviceStopped(const std::string& reason);
  // Recording, in TSoundMeterRecording.cpp: the append of a buffer to a running continual
  // recording (a step of every pass) with the bytes the device recorded in the buffer, and the
  // end of any running recording with everything written kept (shutdown, a failing device).
  void ContinualAppend(const int16_t* samples, uint32_t recordedBytes);
  // Tells in the status bar of a running recording that the device lost frames meanwhile.
  void ShowLostFrames();
  // The status bar's text while a recording runs: a sampled one's progress, and the frames
  // lost since the start when there are any.
  QString RecordingStatus() const;
  void EndRecording();
  // --- recording state (TSoundMeterRecording.cpp) begins
  void StartRecording();
  // The two kinds' own steps of a start; false when the start ends there.
  bool OpenContinual(uint32_t captureSeconds);
  bool OpenSampled(uint32_t captureSeconds);
  bool RefuseStart(const std::string& message);
  void TakeSample();
  // Back to idle with everything written kept: the error of closing the file, if any.
  record::FileError CloseRecording();
  void ReportEnd(const record::FileError& error);
  void ShowSaving(bool recording);
  void SetTimeBaseEnabled(bool enabled);
  // A continual recording holds its WAV file open from its start to its end.
  record::WavRecorder wavFile_;
  record::CsvRecorder csvFile_;
  uint32_t samplingIntervalMs_ = 0;
  uint32_t plannedSamples_ = 0;
  uint32_t savedSamples_ = 0;
  uint64_t lostFramesAtStart_ = 0;  // the device's count when the recording started
  uint64_t lostFramesShown_ = 0;
  // --- recording state ends
  // Handles a fatal failure at the edge of a handler: box, log line, flush and close, quit.
  void Fatal(const FatalFailure& failure);
  void Log(const std::string& line, bool flush = false);

  SoundMeterPlatform platform_;
  Settings settings_;
  DebugLog debugLog_;
  std::unique_ptr<wavein::WaveInBackend> devices_;
  std::unique_ptr<mixer::MixerBackend> mixers_;
  std::unique_ptr<CaptureEngine> engine_;
  std::unique_ptr<ComboDeviceBox> deviceBox_;
  std::unique_ptr<DeviceSelection> selection_;
  Canvas graticuleBitmap_;
  QSize outerSize_;
  bool rawMode_ = false;
  bool triggerEnabled_ = false;
  bool recordingActive_ = false;
  bool ended_ = false;
  int exitStatus_ = 0;
  long buffersConsumed_ = 0;
  bool deviceStoppedShown_ = false;
  uint64_t overrunsLogged_ = 0;
};
