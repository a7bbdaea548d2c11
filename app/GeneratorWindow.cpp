#include "app/GeneratorWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/OutputBox.h"
#include "platform/ui/QtString.h"

using ui::Q;

namespace {

// Posted from the device's thread for every buffer it hands back.
const QEvent::Type OutputDoneEvent = QEvent::Type(QEvent::User + 20);

constexpr std::pair<const char*, audio::OutputWave> Waves[] = {
    {"Sine", audio::OutputWave::Sine},
    {"Square", audio::OutputWave::Square},
    {"Triangle", audio::OutputWave::Triangle},
    {"Sawtooth", audio::OutputWave::Sawtooth},
    {"White noise", audio::OutputWave::WhiteNoise},
    {"Pink noise", audio::OutputWave::PinkNoise},
    {"SMPTE 60 Hz + 7 kHz (4:1)", audio::OutputWave::Smpte},
    {"CCIF 19 kHz + 20 kHz", audio::OutputWave::Ccif},
    {"Silence", audio::OutputWave::Silence},
};

}  // namespace

GeneratorWindow::GeneratorWindow(MakeOutputs makeOutputs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      playback_([this] { QCoreApplication::postEvent(this, new QEvent(OutputDoneEvent)); }) {
  setObjectName("GeneratorWindow");
  setWindowTitle("Signal generator");
  auto* grid = new QGridLayout(this);
  Output = new OutputBox(std::move(makeOutputs), this);
  grid->addWidget(new QLabel("Output:", this), 0, 0);
  grid->addWidget(Output, 0, 1, 1, 2);
  grid->addWidget(new QLabel("Channel A", this), 1, 1);
  grid->addWidget(new QLabel("Channel B", this), 1, 2);
  const char* rows[] = {"On", "Wave", "Frequency", "Level"};
  for (int row = 0; row < 4; ++row) grid->addWidget(new QLabel(rows[row], this), 2 + row, 0);
  A = MakeChannel("A");
  B = MakeChannel("B");
  for (int column = 1; column <= 2; ++column) {
    const ChannelControls& c = column == 1 ? A : B;
    grid->addWidget(c.On, 2, column);
    grid->addWidget(c.Wave, 3, column);
    grid->addWidget(c.Frequency, 4, column);
    grid->addWidget(c.Level, 5, column);
  }
  Phase = new QDoubleSpinBox(this);
  Phase->setObjectName("Phase");
  Phase->setRange(-180, 180);
  Phase->setDecimals(1);
  Phase->setSuffix(" °");
  Phase->setToolTip("The phase of channel B after channel A, when both play one frequency");
  grid->addWidget(new QLabel("Phase of B", this), 6, 0);
  grid->addWidget(Phase, 6, 2);
  StartStop = new QPushButton("Start", this);
  StartStop->setObjectName("StartStop");
  StartStop->setToolTip("Plays the signal, faded in, or fades it out");
  grid->addWidget(StartStop, 7, 0);
  State = new QLabel(this);
  State->setObjectName("State");
  State->setWordWrap(true);
  grid->addWidget(State, 7, 1, 1, 2);

  connect(StartStop, &QPushButton::clicked, this, &GeneratorWindow::StartStopClick);
  connect(Phase, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::SettingsChanged);
  for (const ChannelControls* c : {&A, &B}) {
    connect(c->On, &QCheckBox::toggled, this, &GeneratorWindow::SettingsChanged);
    connect(c->Wave, &QComboBox::currentIndexChanged, this, &GeneratorWindow::SettingsChanged);
    connect(c->Frequency, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::SettingsChanged);
    connect(c->Level, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::SettingsChanged);
  }
  ShowState();
}

GeneratorWindow::~GeneratorWindow() { playback_.Close(); }

GeneratorWindow::ChannelControls GeneratorWindow::MakeChannel(const QString& name) {
  ChannelControls c;
  c.On = new QCheckBox(this);
  c.On->setObjectName("On" + name);
  c.On->setChecked(true);
  c.On->setToolTip("Channel " + name + " plays");
  c.Wave = new QComboBox(this);
  c.Wave->setObjectName("Wave" + name);
  for (const auto& [text, wave] : Waves) c.Wave->addItem(text);
  c.Frequency = new QDoubleSpinBox(this);
  c.Frequency->setObjectName("Frequency" + name);
  c.Frequency->setRange(1, Rate / 2 - 1);
  c.Frequency->setDecimals(2);
  c.Frequency->setValue(1000);
  c.Frequency->setSuffix(" Hz");
  c.Frequency->setToolTip("The frequency of the periodic waves; changed without a break");
  c.Level = new QDoubleSpinBox(this);
  c.Level->setObjectName("Level" + name);
  c.Level->setRange(-120, 0);
  c.Level->setDecimals(1);
  c.Level->setValue(audio::SafeLevelDbfs);
  c.Level->setSuffix(" dBFS");
  c.Level->setToolTip("The RMS level re a full-scale sine's; every wave carries the power of "
                      "a sine at the same setting");
  return c;
}

audio::OutputSettings GeneratorWindow::Settings() const {
  const auto channel = [](const ChannelControls& c) {
    return audio::OutputChannel{c.On->isChecked(), Waves[std::max(0, c.Wave->currentIndex())].second,
                                c.Frequency->value(), c.Level->value()};
  };
  return {channel(A), channel(B), Phase->value()};
}

void GeneratorWindow::StartStopClick() {
  if (playback_.IsOpen()) {
    // Faded out, and closed once the fade has played.
    if (synth_) synth_->Stop();
    stopping_ = true;
    ShowState();
    return;
  }
  const std::optional<unsigned> output = Output->Chosen();
  if (!output) {
    State->setText("No output to play on");
    return;
  }
  synth_ = std::make_unique<audio::OutputSynth>(Rate, Settings());
  synth_->Start();
  stopping_ = false;
  silentFrames_ = 0;
  if (const std::optional<std::string> why = playback_.Open(
          *Output->Outputs(), *output, {2, Rate},
          [this](std::span<int16_t> frames) {
            synth_->Render(frames);
            if (synth_->Silent()) silentFrames_ += static_cast<int64_t>(frames.size() / 2);
          })) {
    State->setText("The output does not open: " + Q(*why));
    return;
  }
  playback_.Start();
  ShowState();
}

void GeneratorWindow::SettingsChanged() {
  if (synth_) synth_->Set(Settings());
}

void GeneratorWindow::ShowState() {
  StartStop->setText(playback_.IsOpen() && !stopping_ ? "Stop" : "Start");
  StartStop->setEnabled(!stopping_);
  Output->setEnabled(!playback_.IsOpen());
  if (playback_.Failure()) {
    State->setText("The output stopped working: " + Q(*playback_.Failure()));
  } else if (playback_.IsOpen()) {
    State->setText(QString("Playing at %1 Hz; underruns: %2 frames")
                       .arg(Rate)
                       .arg(static_cast<qulonglong>(playback_.UnderrunFrames())));
  } else {
    State->setText("Stopped");
  }
}

bool GeneratorWindow::event(QEvent* event) {
  if (event->type() != OutputDoneEvent) return QWidget::event(event);
  const bool wasOpen = playback_.IsOpen();
  playback_.BufferDone();
  // All that is queued is silence once as much of it has been rendered as the queue holds.
  if (stopping_ && silentFrames_ > static_cast<int64_t>(session::Playback::QueuedSeconds * Rate) +
                                       session::Playback::BufferFrames) {
    playback_.Close();
    stopping_ = false;
  }
  if (wasOpen != playback_.IsOpen() || playback_.UnderrunFrames() > 0) ShowState();
  return true;
}

// Closed, the window goes on playing only until its signal has faded out.
void GeneratorWindow::closeEvent(QCloseEvent* event) {
  if (playback_.IsOpen() && !stopping_) StartStopClick();
  QWidget::closeEvent(event);
}
