#include "app/TSoundMeter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "app/AnalyserWindow.h"
#include "app/GeneratorWindow.h"
#include "app/ResponseWindow.h"
#include "app/CompiledBackends.h"
#include "app/LastChoice.h"
#include "app/ComboDeviceBox.h"
#include "app/TAboutForm.h"
#include "app/ProgramIcon.h"
#include "app/ReadoutLabel.h"
#include "app/ScopeImage.h"
#include "app/ServerSurface.h"
#include "audio/FatalFailure.h"
#include "platform/canvas/ClassicColours.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SpeedButton.h"
#include "record/TDataCapture.h"

namespace app {

namespace {

using ui::Q;

// The front panel's client area, for which the layout is made.
const QSize ClientArea(744, 549);

}  // namespace

TSoundMeter::TSoundMeter(SoundMeterPlatform platform, QWidget* parent)
    : QWidget(parent),
      platform_(std::move(platform)),
      session_(*this, *this, *platform_.Prompts, settings_, platform_.DecimalSeparator) {
  BuildLayout();
  BuildKeys();
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  connect(StartStop, &ui::SpeedButton::clicked, this, &TSoundMeter::StartStopClick);
  connect(Close, &QPushButton::clicked, this, &TSoundMeter::CloseClick);
  connect(Definition, &QPushButton::clicked, this, &TSoundMeter::DefinitionClick);
  connect(About, &QPushButton::clicked, this, &TSoundMeter::AboutClick);
  connect(Help, &QPushButton::clicked, this, &TSoundMeter::HelpClick);
  connect(Saving, &ui::SpeedButton::clicked, this, &TSoundMeter::SavingClick);
  connect(MyTimer, &QTimer::timeout, this, &TSoundMeter::MyTimerTimer);
  connect(Oscilloscope, &ScopeImage::Clicked, this, &TSoundMeter::OscilloscopeClick);
  BuildScopeMenu();
  // Queued: the scope notices a new density while it paints.
  connect(Oscilloscope, &ScopeImage::ScreenScaleChanged, this,
          &TSoundMeter::ScopeScreenScaleChanged, Qt::QueuedConnection);
  connect(T44k1, &ui::SpeedButton::clicked, this, &TSoundMeter::T44k1Click);
  connect(T16k, &ui::SpeedButton::clicked, this, &TSoundMeter::T16kClick);
  connect(T6k, &ui::SpeedButton::clicked, this, &TSoundMeter::T6kClick);
  connect(T2k, &ui::SpeedButton::clicked, this, &TSoundMeter::T2kClick);
  // Only the user's own choice is a change; the program's selections fire nothing.
  connect(WaveInDevices, &QComboBox::activated, this, &TSoundMeter::WaveInDevicesChange);
  connect(ChA, &ui::SpeedButton::clicked, this, &TSoundMeter::ChAClick);
  connect(ChB, &ui::SpeedButton::clicked, this, &TSoundMeter::ChBClick);
  connect(TriggerEnable, &ui::SpeedButton::clicked, this, &TSoundMeter::TriggerEnableClick);
  connect(Hold, &ui::SpeedButton::clicked, this, &TSoundMeter::HoldClick);
  connect(RawData, &ui::SpeedButton::clicked, this, &TSoundMeter::RawDataClick);
  BuildInputWatch();
  // Closed, the analyser costs the pass nothing.
  session_.AddFeed([this](const session::MeasuredBuffer& buffer) {
    return analyser_ && analyser_->isVisible() &&
           analyser_->BufferMeasured(buffer.Frames, buffer.Panel, buffer.Traces, buffer.Pass,
                                     buffer.Cal, buffer.SampleRate);
  });
  session_.AddFeed([this](const session::MeasuredBuffer& buffer) {
    if (response_ && response_->Running()) response_->Captured(buffer.Frames, buffer.SampleRate);
    if (generator_ && generator_->Measuring()) {
      generator_->Captured(buffer.Frames,
                           measure::UnitOf(buffer.Pass.Mode, buffer.Pass.Mode.A, buffer.Cal),
                           buffer.SampleRate);
    }
    return false;
  });
}

TSoundMeter::~TSoundMeter() {
  if (platform_.SetDeviceMessageSink) platform_.SetDeviceMessageSink({});
  ServerSurface::SetReport({});
}

// Does nothing while the debug log is not enabled. A failed write skips the flush, so one call
// shows at most one error box, with the reason of the step that failed.
void TSoundMeter::Log(const std::string& line, bool flush) {
  if (!debugLog_.Enabled()) return;
  std::string reason;
  if (!debugLog_.Line(line, &reason) || (flush && !debugLog_.Flush(&reason))) {
    platform_.Prompts->Error(
        QString("Unable to write to %1: %2").arg(DebugLog::FileName, Q(reason)));
  }
}

void TSoundMeter::LoadSettings() {
  const profile::ProfileFile file = profile::ProfileFile::Load(platform_.SettingsPath);
  settings_ = settings::ReadSettings(file, platform_.DecimalSeparator);
  const settings::Settings& s = settings_;

  // Channel A's switch is not yet releasable here, so the old key cannot release it.
  if (s.ChannelR) ChA->SetDown(true);
  ChB->SetDown(s.ChannelL);

  // XPlook made room for the taller title bar of one desktop theme; here the frame is the window
  // manager's, so the client area stays the same whatever the key says.
  outerSize_ = QSize(754, s.XPlook ? 584 : 578);
  setFixedSize(ClientArea);

  const measure::Calibration& cal = s.Cal;
  ui::SpeedButton* rangesL[] = {nullptr, L03, L3, L30, L3A};
  ui::SpeedButton* rangesR[] = {nullptr, R03, R3, R30, R3A};
  for (int range = 1; range <= 4; ++range) {
    rangesL[range]->setText(Q(cal.LabelL[range]));
    rangesR[range]->setText(Q(cal.LabelR[range]));
  }
  ExplainRanges();

  const settings::VisibleCaptions& v = s.Visible;
  const settings::PanelCaptions& p = s.Panel;
  setWindowTitle(Q(v.Caption));
  ChannelL->setTitle(Q(v.ChannelA));
  ChannelR->setTitle(Q(v.ChannelB));
  TriggerEnable->setText(Q(p.Trigger));
  TriggerL->setText(Q(v.TrigA));
  TriggerR->setText(Q(v.TrigB));
  TimeBase->setTitle(Q(v.TimeBase));
  Definition->setText(Q(v.SavingDefinition));
  RawData->setText(Q(p.RawData));
  Saving->SetFontColor(canvas::ClGreen);
  Saving->setText(Q(p.StartSaving));
  About->setText(Q(v.About));
  Help->setText(Q(v.Help));
  Close->setText(Q(v.Close));
}

// Called on the device's thread: the buffer is taken on the UI thread, in the window's turn.
void TSoundMeter::PostBufferDone() {
  QCoreApplication::postEvent(this, new QEvent(BufferDoneEvent));
}

// Called on a listing's thread.
void TSoundMeter::PostListingAnswered() {
  QCoreApplication::postEvent(this, new QEvent(ListingAnsweredEvent));
}

void TSoundMeter::SelectInputDevice() {
  deviceBox_ = std::make_unique<ComboDeviceBox>(*WaveInDevices);
  std::unique_ptr<wavein::WaveInBackend> devices = platform_.MakeDevices(settings_);
  // Settings that name the built-in generator, as the shipped ones do, start on the input last
  // chosen in the device box while it is there; an input the user named in the file wins.
  if (settings_.DeviceName == GeneratorName()) {
    if (const std::optional<std::string> last = LastChoice(platform_.LastInputPath).Read()) {
      for (unsigned i = 0; i < devices->DeviceCount(); ++i) {
        if (devices->DeviceName(i) == *last) settings_.DeviceName = *last;
      }
    }
  }
  session_.SelectInputDevice(std::move(devices), platform_.MakeMixers(), *deviceBox_);
  settings_.DeviceName = session_.Selection().DeviceName();
}

void TSoundMeter::WaveInDevicesChange() {
  Guard([this] {
    session_.WaveInDevicesChange();
    // The input in use now, after the change or its roll-back, is the one to start on next.
    const audio::DeviceSelection& selection = session_.Selection();
    const unsigned device = session_.Engine().SelectedDevice();
    if (device >= selection.WaveInName().size()) return;
    std::string reason;
    if (!LastChoice(platform_.LastInputPath).Write(selection.WaveInName()[device], &reason)) {
      Log("The input chosen could not be kept for the next start: " + reason, true);
    }
  });
}

void TSoundMeter::BringPanelToStartState() {
  const settings::PanelCaptions& p = settings_.Panel;
  StartStop->SetFontColor(canvas::ClGreen);
  StartStop->setText(Q(p.Start));
  for (QScrollBar* bar : {LZero, RZero, LGain, RGain}) bar->setValue(0);
  Hold->SetDown(false);
  Hold->SetReleasable(true);
  Hold->SetFontColor(canvas::ClGreen);
  Hold->setText(Q(p.Hold));
  ChA->SetReleasable(true);
  ChB->SetReleasable(true);
  for (ui::SpeedButton* button : {StartStop, RawData, Saving}) {
    button->SetDown(false);
    button->SetReleasable(true);
  }
  TriggerL->setEnabled(false);
  TriggerR->setEnabled(false);
  const int level = int(std::nearbyint(settings_.Cal.MaxLevel * 0.9));  // halves to even
  TrigLevelL->setValue(level);
  TrigLevelR->setValue(level);
  for (ui::SpeedButton* button : {ACactiveR, ACactiveL}) {
    button->SetDown(true);
    button->SetReleasable(true);
  }
  QPalette face = Synchronized->palette();
  face.setColor(QPalette::Window, palette().color(QPalette::Button));
  Synchronized->setPalette(face);
  Synchronized->setEnabled(TriggerL->isEnabled() || TriggerR->isEnabled());
  triggerEnabled_ = false;
  TriggerEnable->setText(Q(p.Trigger));
  TriggerL->setEnabled(false);
  TriggerR->setEnabled(false);
  MyTimer->stop();
  const bool calibrated = settings_.Cal.IsCalibrated();
  rawMode_ = !calibrated;
  if (!calibrated) {
    for (ui::SpeedButton* range : {L03, R03, L3, R3, L30, R30, L3A, R3A}) {
      range->setEnabled(false);
    }
  }
  L03->SetDown(true);
  R03->SetDown(true);
  T44k1->SetDown(true);
  RawData->setText(Q(calibrated ? p.Calibrated : p.RawData));
  Log(std::string("IsCalibrated = ") + DebugLog::Bool(calibrated));
}

bool TSoundMeter::FormCreate() {
  LoadSettings();
  if (settings_.DebugMode) {
    std::string reason;
    if (debugLog_.Create(platform_.LogPath, &reason)) {
      Log("Kalvinta.ini file was read.");
      // Which file that was: beside the program or the per-user one.
      Log(platform_.SettingsPath);
    } else {
      platform_.Prompts->Error(
          QString("Unable to create %1: %2").arg(DebugLog::FileName, Q(reason)));
    }
  }
  // A value of the file that is not used is said, never measured with in silence.
  for (const settings::UnusedValue& unused : settings_.Unused) {
    Log("Kalvinta.ini " + settings::UnusedValueLine(unused));
  }
  if (!settings_.Unused.empty())
    StatusBar1->showMessage(Q(settings::UnusedValuesSummary(settings_.Unused)));
  // The sound system's own complaints go to the debug log, from whichever thread they come.
  if (platform_.SetDeviceMessageSink) {
    platform_.SetDeviceMessageSink([this](const std::string& line) {
      if (QThread::currentThread() == thread()) {
        LogLibraryMessage(line);
      } else {
        QMetaObject::invokeMethod(this, [this, line] { LogLibraryMessage(line); },
                                  Qt::QueuedConnection);
      }
    });
  }
  // So does why the picture is painted through Qt where the display server could show it.
  ServerSurface::SetReport([this](const std::string& line) { LogLibraryMessage(line); });
  if (settings_.DeviceName == settings::NotConfigured ||
      settings_.LineInName == settings::NotConfigured) {
    platform_.Prompts->Message(
        "Device Name or LineIn name was not set! \nEdit, please, Kalvinta.ini file first...");
    debugLog_.Close();
    ended_ = true;
    exitStatus_ = 1;
    return false;
  }
  const bool started = Guard([this] {
    SelectInputDevice();
    BringPanelToStartState();
    session_.OpenDevice();
  });
  if (!started) return false;
  DrawGraticule();
  Log("FormCreate section completed...");
  Log(std::string(59, '='));
  Log("", true);
  LogHeldLibraryLines();
  return true;
}

void TSoundMeter::LogLibraryMessage(const std::string& message) {
  for (std::string& line : DebugLog::MessageLines(message)) {
    if (holdLibraryLines_) {
      heldLibraryLines_.push_back(std::move(line));
    } else {
      Log(line, true);
    }
  }
}

// The start-up block is the log's own record in a fixed order; what the sound libraries said
// meanwhile follows it.
void TSoundMeter::LogHeldLibraryLines() {
  holdLibraryLines_ = false;
  const std::vector<std::string> held = std::move(heldLibraryLines_);
  heldLibraryLines_.clear();
  for (std::size_t i = 0; i < held.size(); ++i) Log(held[i], i + 1 == held.size());
}

void TSoundMeter::CreateDialogs() {
  DataCapture = new record::TDataCapture(platform_.SettingsPath, platform_.Prompts, this);
  AboutForm = new TAboutForm(*platform_.Launcher, *platform_.Prompts, this);
}

void TSoundMeter::DefinitionClick() { DataCapture->exec(); }

void TSoundMeter::AboutClick() { AboutForm->exec(); }

void TSoundMeter::HelpClick() {
  ui::OpenHelp(*platform_.Launcher, *platform_.Prompts, "Description");
}

void TSoundMeter::StartStopClick() {
  Guard([this] { StartOrStopCapture(); });
}

void TSoundMeter::StartOrStopCapture() {
  if (!session_.CaptureRunning()) {
    if (!session_.StartCapture()) {
      if (session_.ListingPending()) ShowListingPending();
      return;
    }
  } else {
    session_.StopCapture();
  }
  QCoreApplication::processEvents();
}

void TSoundMeter::ShowCaptureRunning(bool running) {
  const settings::PanelCaptions& p = settings_.Panel;
  if (StartStop->Down() != running) StartStop->SetDown(running);
  StartStop->SetFontColor(running ? canvas::ClRed : canvas::ClGreen);
  StartStop->setText(Q(running ? p.Stop : p.Start));
  WaveInDevices->setEnabled(!running);
  if (running) {
    inputWatch_->start();
  } else {
    inputWatch_->stop();
    ShowInputSilent(std::nullopt);
  }
}

bool TSoundMeter::event(QEvent* event) {
  if (event->type() == BufferDoneEvent) {
    BufferDone();
    return true;
  }
  if (event->type() == ListingAnsweredEvent) {
    ListingAnswered();
    return true;
  }
  return QWidget::event(event);
}

bool TSoundMeter::Guard(const std::function<void()>& work) {
  if (ended_) return false;
  try {
    work();
  } catch (const audio::FatalFailure& failure) {
    // Work under way when a handler it let run ended the program may fail after that end; the
    // user has been told once.
    if (!ended_) Fatal(failure);
  }
  return !ended_;
}

void TSoundMeter::Fatal(const audio::FatalFailure& failure) {
  session_.Recording().End();  // whatever ends the program keeps what was recorded
  if (failure.LogFirst && !failure.LogLine.empty()) Log(failure.LogLine);
  platform_.Prompts->Message(Q(failure.Message()));
  if (!failure.LogFirst && !failure.LogLine.empty()) Log(failure.LogLine);
  // What the sound libraries said before the failure may tell its cause.
  LogHeldLibraryLines();
  debugLog_.Close();
  ended_ = true;
  exitStatus_ = 1;
  if (isVisible() || platform_.Quit) platform_.Quit(exitStatus_);
}

void TSoundMeter::Shutdown() {
  if (ended_) return;
  if (analyser_ && analyser_->isVisible()) analyser_->SaveSettings();
  session_.End();
  ended_ = true;
  std::string reason;
  if (!debugLog_.Close(&reason)) {
    platform_.Prompts->Error(
        QString("Unable to write to %1: %2").arg(DebugLog::FileName, Q(reason)));
  }
  platform_.Quit(0);
}

void TSoundMeter::CloseClick() { Shutdown(); }

void TSoundMeter::closeEvent(QCloseEvent* event) {
  Shutdown();
  event->accept();
}

}  // namespace app
