#pragma once

#include <QEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DebugLog.h"
#include "platform/canvas/Canvas.h"
#include "platform/mixer/Mixer.h"
#include "platform/ui/Prompts.h"
#include "platform/wavein/WaveIn.h"
#include "platform/waveout/WaveOut.h"
#include "record/RecordingPanel.h"
#include "scope/BufferPass.h"
#include "scope/Graticule.h"
#include "session/CaptureSession.h"
#include "session/SessionView.h"
#include "settings/Settings.h"

namespace audio {
class FatalFailure;
}
namespace ui {
class Launcher;
class SpeedButton;
}  // namespace ui

class QAbstractButton;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;
namespace record {
class TDataCapture;
}

namespace app {

class ComboDeviceBox;
class TAboutForm;
class ReadoutLabel;
class ScopeImage;
class AnalyserWindow;
class GeneratorWindow;
class ResponseWindow;
class CalibrationDialog;

// What the main window takes from the world outside it, so that tests can give it scripted
// devices and prompts and a quit that does not end the test.
struct SoundMeterPlatform {
  // Builds the wave-in devices once the settings are known (the generator reads its signals
  // from them).
  std::function<std::unique_ptr<wavein::WaveInBackend>(const settings::Settings&)> MakeDevices;
  std::function<std::unique_ptr<mixer::MixerBackend>()> MakeMixers;
  // The playback devices for the generator and the response, listed anew on each call.
  std::function<std::unique_ptr<waveout::WaveOutBackend>()> MakeOutputs;
  ui::Prompts* Prompts = nullptr;
  ui::Launcher* Launcher = nullptr;
  std::string SettingsPath;
  std::string LogPath = DebugLog::FileName;
  // Where the input last chosen in the device box and the generator's last output are kept
  // (LastChoice); none when empty.
  std::string LastInputPath;
  std::string LastOutputPath;
  char DecimalSeparator = '.';
  // Where the sound system's own messages go: the sink is called from any thread, and an empty
  // one drops them. Left unset, nothing is routed.
  std::function<void(std::function<void(const std::string& line)> sink)> SetDeviceMessageSink;
  // Ends the program with an exit status.
  std::function<void(int)> Quit;
  // For tests: runs at the end of every buffer pass (to make the pass slow, say).
  std::function<void()> AfterPass;
};

// The front panel: it shows what its capture session reports and forwards the user's actions to
// it. It is the panel that the session's recordings run on.
class TSoundMeter : public QWidget, private record::RecordingPanel, private session::SessionView {
  Q_OBJECT
 public:
  // Posted from the device's thread for every buffer it hands back.
  static constexpr QEvent::Type BufferDoneEvent = QEvent::Type(QEvent::User + 1);
  // Posted from a listing's thread when a listing of the devices left on its way has answered.
  static constexpr QEvent::Type ListingAnsweredEvent = QEvent::Type(QEvent::User + 2);

  explicit TSoundMeter(SoundMeterPlatform platform, QWidget* parent = nullptr);
  ~TSoundMeter() override;

  // Start-up. Returns false when the program must end instead of showing the window; the exit
  // status is then ExitStatus().
  bool FormCreate();
  int ExitStatus() const { return exitStatus_; }
  bool Ended() const override { return ended_; }

  void LoadSettings();
  // The capture definition dialog and the About box, made once the window stands.
  void CreateDialogs();
  record::TDataCapture* DataCapture = nullptr;
  TAboutForm* AboutForm = nullptr;

  const settings::Settings& Config() const { return settings_; }
  session::CaptureSession& Session() { return session_; }
  bool RawMode() const { return rawMode_; }
  bool TriggerEnabled() const { return triggerEnabled_; }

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
  // The scope's right-button menu: the picture export, then the analyser.
  QMenu* ScopeMenu;
  static const char* const ScopeHint;

  // The keys of the front panel's buttons, each with what its button does (its tool tip).
  struct PanelKey {
    QKeyCombination Key;
    QAbstractButton* Button;
    const char* What;
  };
  std::vector<PanelKey> PanelKeys() const;
  // Made when first opened.
  AnalyserWindow* Analyser() const { return analyser_; }
  GeneratorWindow* Generator() const { return generator_; }
  ResponseWindow* Response() const { return response_; }
  CalibrationDialog* CalibrationWindow() const { return calibration_; }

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
  // In TSoundMeterAnalyser.cpp.
  void AnalyserClick();
  // In TSoundMeterStimulus.cpp.
  void GeneratorClick();
  void ResponseClick();
  // In TSoundMeterCalibration.cpp.
  void CalibrationClick();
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

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the graticule and legend show for the panel as it stands.
  scope::GraticuleInputs CurrentGraticule() const;
  // The capture's sample rate while it runs, for the generator's and the response's windows;
  // nothing while it is stopped. In TSoundMeterStimulus.cpp.
  std::optional<uint32_t> CaptureRate() const;
  void BuildLayout();
  // Focus, Tab order and tool tips; ExplainRanges once the range captions are read.
  void BuildKeys();
  void ExplainRanges();
  void SelectInputDevice();
  void BringPanelToStartState();
  void BufferDone();
  void BuildScopeMenu();
  void ChannelSwitchClick(bool on, std::initializer_list<QWidget*> controls,
                          ReadoutLabel* display, ReadoutLabel* frequency);
  void StartOrStopCapture();
  void Shutdown();
  void ChangeTimeBase();
  // The input, in TSoundMeterInput.cpp: the device box lists the devices anew when it opens;
  // a running capture's input that delivers nothing for a second is said in the status line,
  // and the readouts, which would show it as live, are blanked.
  void BuildInputWatch();
  void BeforeDeviceList();
  // The device box filled anew by a listing that answered late.
  void ListingAnswered();
  // Start waits for a listing that has not answered yet: said in the status line until it has.
  void ShowListingPending();
  void WatchInput();
  // How long the input has been silent, or nothing: the line hidden (samples came, or the
  // capture stopped).
  void ShowInputSilent(std::optional<int> seconds);
  // The edge of every handler: the work runs only while the program runs, and a fatal failure
  // from any depth of it is handled here, once. True when the program still runs afterwards.
  bool Guard(const std::function<void()>& work);
  // Handles a fatal failure: box, log line, flush and close, quit.
  void Fatal(const audio::FatalFailure& failure);

  // What the session shows on the panel, in TSoundMeter.cpp and TSoundMeterPanel.cpp.
  void Log(const std::string& line, bool flush = false) override;
  void PostBufferDone() override;
  void PostListingAnswered() override;
  void ShowCaptureRunning(bool running) override;
  measure::PanelSnapshot TakeSnapshot() const override;
  scope::TraceControls TakeTraceControls() const override;
  canvas::Canvas& Picture() override;
  void ShowPass(const measure::AnalysisResult& result, bool pictureChanged) override;
  void HoldPicture() override;
  // A sound library's message: held while the start-up block is written, logged after it.
  void LogLibraryMessage(const std::string& message);
  void LogHeldLibraryLines();

  // The panel that the recordings run on, in TSoundMeterRecording.cpp.
  bool CaptureRunning() const override;
  void ToggleCapture() override;
  record::WavLayout CaptureLayout() const override;
  uint64_t LostFrames() const override;
  uint32_t DeliveryMarginMs() const override;
  void LetMessagesRun() override;
  void AfterThisPass(std::function<void()> step) override;
  record::RecordingDefinition NextRecording() const override;
  void LockRecordType(bool locked) override;
  void ShowSaving(bool recording) override;
  void ShowStatus(const std::string& text) override;
  void SetTimeBaseEnabled(bool enabled) override;
  record::Readouts ReadReadouts() const override;
  void StartTimer(uint32_t intervalMs) override;
  void StopTimer() override;

  SoundMeterPlatform platform_;
  settings::Settings settings_;
  DebugLog debugLog_;
  std::unique_ptr<ComboDeviceBox> deviceBox_;
  session::CaptureSession session_;
  QSize outerSize_;
  bool rawMode_ = false;
  bool triggerEnabled_ = false;
  bool ended_ = false;
  int exitStatus_ = 0;
  AnalyserWindow* analyser_ = nullptr;
  GeneratorWindow* generator_ = nullptr;
  ResponseWindow* response_ = nullptr;
  CalibrationDialog* calibration_ = nullptr;
  // Writes a calibration to the settings file and puts it in use; why it could not, or nothing.
  std::string InstallCalibration(const measure::Calibration& after);
  QTimer* inputWatch_ = nullptr;  // while capture runs
  QLabel* inputState_ = nullptr;  // in the status line; hidden while the input delivers
  bool inputSilent_ = false;
  bool holdLibraryLines_ = true;
  std::vector<std::string> heldLibraryLines_;
};

}  // namespace app
