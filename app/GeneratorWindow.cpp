/*
 * Turns a window's controls into a two-channel test signal on an output device, and finds the
 * voltage that device gives at full scale. Settings gathers the controls for a synth;
 * StartStopClick opens playback on it, and every buffer the device hands back posts an event, in
 * which a finished fade-out closes the device. Levels are edited in dBFS or volts but reach the
 * synth in dBFS, converted by the calibration the boxes were last filled with. A measurement spans
 * many calls: MeasureClick arms it, Captured sums the buffers, and EndMeasuring closes it.
 */
#include "app/GeneratorWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/LastChoice.h"
#include "app/OutputBox.h"
#include "measure/SignalLevels.h"
#include "measure/SiText.h"
#include "platform/profile/ProfileFile.h"
#include "platform/ui/QtString.h"
#include "settings/OutputCalibration.h"

namespace app {

using ui::Q;

namespace {

// Posted from the device's thread for every buffer it hands back.
const QEvent::Type OutputDoneEvent = QEvent::Type(QEvent::User + 20);

// The wave boxes list these in this order, and Settings takes a box's index straight as the row.
// Sine stays first: MeasureClick selects index 0 for its sine.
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

// A level in dBFS, or in volts written as a lab user reads them: "38.83 mV", "1.234 V". Volts
// are typed the same way, the prefix and unit optional ("0.5", "500 mV", "500 uV").
class LevelBox : public QDoubleSpinBox {
 public:
  LevelBox(char decimalSeparator, QWidget* parent)
      : QDoubleSpinBox(parent), decimalSeparator_(decimalSeparator) {}

  void ShowVolts(bool volts) { volts_ = volts; }

  QString textFromValue(double value) const override {
    if (!volts_) return QDoubleSpinBox::textFromValue(value);
    return Q(measure::SiText(value, 4, "V", decimalSeparator_));
  }

  double valueFromText(const QString& text) const override {
    if (!volts_) return QDoubleSpinBox::valueFromText(text);
    return Volts(text).value_or(value());
  }

  QValidator::State validate(QString& text, int& position) const override {
    if (!volts_) return QDoubleSpinBox::validate(text, position);
    if (const std::optional<double> volts = Volts(text)) {
      // A value out of range may be on its way to a good one: with a maximum of 1 V, "500" reads
      // as 500 V, and "500 m" then as 0.5 V. Calling it invalid would refuse the keystrokes.
      return *volts >= minimum() && *volts <= maximum() ? QValidator::Acceptable
                                                        : QValidator::Intermediate;
    }
    for (const QChar c : text) {
      if (!c.isDigit() && !QString(" .Vvmu\u00B5\u03BC").contains(c) && c != decimalSeparator_) {
        return QValidator::Invalid;
      }
    }
    return QValidator::Intermediate;
  }

 private:
  // A number, then perhaps a prefix of milli or micro, then perhaps the unit.
  std::optional<double> Volts(QString text) const {
    text = text.trimmed();
    // The unit goes first, then the prefix in front of it: "500 mV" becomes "500 m", then "500"
    // with a scale of 1e-3, which gives 0.5.
    if (text.endsWith('V') || text.endsWith('v')) text.chop(1);
    text = text.trimmed();
    double scale = 1;
    if (text.endsWith('m')) {
      scale = 1e-3;
    } else if (text.endsWith('u') || text.endsWith(QChar(0x00B5)) || text.endsWith(QChar(0x03BC))) {
      scale = 1e-6;
    }
    if (scale != 1) text.chop(1);
    std::string number = text.trimmed().toStdString();
    std::replace(number.begin(), number.end(), decimalSeparator_, '.');
    double value = 0;
    // from_chars reads a point whatever the locale, hence the replacement above. It stops at the
    // first character it cannot use, so the end is compared too: "1.2.3" would otherwise pass as
    // 1.2.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
      return std::nullopt;
    }
    return value * scale;
  }

  const char decimalSeparator_;
  bool volts_ = false;
};

}  // namespace

// The callback given to playback_ only posts an event: postEvent may be called from any thread, so
// the device's thread touches no widget.
GeneratorWindow::GeneratorWindow(MakeOutputs makeOutputs, Capturing capturing,
                                 std::string settingsPath, std::string lastOutputPath,
                                 char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      capturing_(std::move(capturing)),
      settingsPath_(std::move(settingsPath)),
      lastOutputPath_(std::move(lastOutputPath)),
      decimalSeparator_(decimalSeparator),
      playback_([this] { QCoreApplication::postEvent(this, new QEvent(OutputDoneEvent)); }) {
  setObjectName("GeneratorWindow");
  setWindowTitle("Signal generator");
  auto* grid = new QGridLayout(this);
  Output = new OutputBox(std::move(makeOutputs), this);
  // Chosen, not played: nothing sounds before Start.
  if (const std::optional<std::string> last = LastChoice(lastOutputPath_).Read()) {
    if (const int index = Output->findText(Q(*last)); index >= 0) Output->setCurrentIndex(index);
  }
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
  Unit = new QComboBox(this);
  Unit->setObjectName("Unit");
  Unit->addItems({"dBFS", "V RMS"});
  Unit->setToolTip("Levels re a full-scale sine, or in volts RMS at the output once calibrated");
  grid->addWidget(new QLabel("Level unit", this), 7, 0);
  grid->addWidget(Unit, 7, 1);
  FullScale = new QDoubleSpinBox(this);
  FullScale->setObjectName("FullScale");
  FullScale->setRange(0, settings::MaxVoltsAtFullScale);
  FullScale->setDecimals(4);
  FullScale->setSuffix(" V RMS");
  FullScale->setSpecialValueText("not calibrated");
  FullScale->setToolTip("The RMS voltage at the output of a sine at 0 dBFS");
  grid->addWidget(new QLabel("0 dBFS at the output =", this), 8, 0);
  grid->addWidget(FullScale, 8, 1);
  MeasureFullScale = new QPushButton("Measure", this);
  MeasureFullScale->setObjectName("MeasureFullScale");
  MeasureFullScale->setToolTip(
      "Plays a sine on channel A; with the output connected to input A, calibrated on the "
      "panel, the true RMS that A reads gives the voltage at 0 dBFS");
  grid->addWidget(MeasureFullScale, 8, 2);
  StartStop = new QPushButton("Start", this);
  StartStop->setObjectName("StartStop");
  StartStop->setToolTip("Plays the signal, faded in, or fades it out");
  grid->addWidget(StartStop, 9, 0);
  State = new QLabel(this);
  State->setObjectName("State");
  State->setWordWrap(true);
  grid->addWidget(State, 9, 1, 1, 2);

  if (const std::optional<double> volts = settings::ReadOutputCalibration(
          profile::ProfileFile::Load(settingsPath_), decimalSeparator_)) {
    FullScale->setValue(*volts);
  }
  UnitChanged();
  connect(Unit, &QComboBox::currentIndexChanged, this, &GeneratorWindow::UnitChanged);
  // editingFinished rather than valueChanged: a half-typed calibration would otherwise rescale the
  // level boxes and be saved at each keystroke.
  connect(FullScale, &QDoubleSpinBox::editingFinished, this,
          [this] { SetFullScale(FullScale->value()); });
  connect(MeasureFullScale, &QPushButton::clicked, this, &GeneratorWindow::MeasureClick);

  connect(StartStop, &QPushButton::clicked, this, &GeneratorWindow::StartStopClick);
  connect(Output, &QComboBox::activated, this, &GeneratorWindow::OutputChosen);
  connect(Phase, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::SettingsChanged);
  for (const ChannelControls* c : {&A, &B}) {
    connect(c->On, &QCheckBox::toggled, this, &GeneratorWindow::SettingsChanged);
    connect(c->Wave, &QComboBox::currentIndexChanged, this, &GeneratorWindow::SettingsChanged);
    connect(c->Frequency, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::SettingsChanged);
    connect(c->Level, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::SettingsChanged);
  }
  ShowState();
}

// Closes the device while synth_, which the render callback uses, and the window, which the events
// go to, still exist.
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
  // Up to 23999 Hz, just under half the sample rate of 48000; a wave above that half would fold
  // back to a lower frequency.
  c.Frequency->setRange(1, Rate / 2 - 1);
  c.Frequency->setDecimals(2);
  c.Frequency->setValue(1000);
  c.Frequency->setSuffix(" Hz");
  c.Frequency->setToolTip("The frequency of the periodic waves; changed without a break");
  c.Level = new LevelBox(decimalSeparator_, this);
  c.Level->setObjectName("Level" + name);
  c.Level->setRange(-120, 0);
  c.Level->setDecimals(1);  // the unit, its range and decimals: ShowLevelsIn
  c.Level->setValue(audio::SafeLevelDbfs);
  return c;
}

// Levels leave here in dBFS, whatever unit the boxes show. An index of -1, when a box has no
// current entry, would read before the table, so it counts as 0, the sine.
audio::OutputSettings GeneratorWindow::Settings() const {
  const auto channel = [this](const ChannelControls& c) {
    return audio::OutputChannel{c.On->isChecked(), Waves[std::max(0, c.Wave->currentIndex())].second,
                                c.Frequency->value(), LevelDbfs(c.Level)};
  };
  return {channel(A), channel(B), Phase->value()};
}

// One button for both: with the output open it starts the fade-out and leaves the closing to
// event(); otherwise it checks the output, builds a new synth from the controls and opens
// playback. Stopping also drops a running measurement, whose sine is about to go.
void GeneratorWindow::StartStopClick() {
  if (playback_.IsOpen()) {
    measuring_ = false;
    MeasureFullScale->setEnabled(true);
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
  if (sweepPlaysOn_ && sweepPlaysOn_(Output->currentText())) {
    State->setText("A response sweep plays on " + Output->currentText() +
                   ": stop it first, or this signal spoils it");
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
            // The span counts the samples of both channels: 960 of them are 480 frames. event()
            // compares the sum with the queue's length before it closes the device.
            if (synth_->Silent()) silentFrames_ += static_cast<int64_t>(frames.size() / 2);
          })) {
    State->setText("The output does not open: " + Q(*why));
    return;
  }
  playback_.Start();
  ShowState();
}

// The box's current text names the output in use because ShowState locks the box while the output
// is open.
bool GeneratorWindow::PlaysOn(const QString& output) const {
  return Playing() && Output->currentText() == output;
}

void GeneratorWindow::OutputChosen() {
  std::string reason;
  if (!LastChoice(lastOutputPath_).Write(Output->currentText().toStdString(), &reason)) {
    State->setText(Q("The output chosen could not be kept for the next start: " + reason));
  }
}

std::optional<double> GeneratorWindow::VoltsAtFullScale() const {
  if (FullScale->value() <= 0) return std::nullopt;
  return FullScale->value();
}

// Volts are read by the calibration the box was filled with, not by FullScale, which may have
// changed since: 0.1 V at 1 V full scale is 20 * log10(0.1) = -20 dBFS. The clamp keeps rounding
// at the ends of the range inside -120 to 0.
double GeneratorWindow::LevelDbfs(const QDoubleSpinBox* level) const {
  if (!levelsInVolts_) return level->value();
  return std::clamp(20 * std::log10(level->value() / levelsVoltsAtFullScale_), -120.0, 0.0);
}

// Each level is read in the old unit before its box changes, and the two fields are set only after
// both boxes, since LevelDbfs reads by them. A box at 0.1 V under a 1 V calibration is at -20
// dBFS; under a new one of 2 V it shows 0.2 V.
void GeneratorWindow::ShowLevelsIn(bool volts, double voltsAtFullScale) {
  for (const ChannelControls* c : {&A, &B}) {
    const double dbfs = LevelDbfs(c->Level);
    // The same level in the new unit: nothing that plays changes.
    const QSignalBlocker blocker(c->Level);
    // The cast holds because MakeChannel makes each Level a LevelBox.
    static_cast<LevelBox*>(c->Level)->ShowVolts(volts);
    if (volts) {
      c->Level->setSuffix("");  // the text carries its unit, prefixed
      // Held finely enough for the smallest level of the smallest calibration; shown in
      // four significant digits.
      c->Level->setDecimals(12);
      c->Level->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
      // The range comes after the decimals and before the value, because the box rounds its range
      // to the decimals and limits its value to the range. The factor 1e-6 is -120 dB: the
      // smallest calibration FullScale can hold, 0.0001 V, puts the lower end at 1e-10 V, which 12
      // decimals keep.
      c->Level->setRange(voltsAtFullScale * 1e-6, voltsAtFullScale);
      c->Level->setValue(voltsAtFullScale * std::pow(10.0, dbfs / 20));
      c->Level->setToolTip(Q("The RMS voltage at the output, up to a full-scale sine's " +
                             measure::SiText(voltsAtFullScale, 4, "V", decimalSeparator_) +
                             "; every wave carries the power of a sine at the same setting"));
    } else {
      c->Level->setStepType(QAbstractSpinBox::DefaultStepType);
      c->Level->setSuffix(" dBFS");
      c->Level->setDecimals(1);
      c->Level->setRange(-120, 0);
      c->Level->setValue(dbfs);
      c->Level->setToolTip("The RMS level re a full-scale sine's; every wave carries the power "
                           "of a sine at the same setting");
    }
  }
  levelsInVolts_ = volts;
  levelsVoltsAtFullScale_ = voltsAtFullScale;
}

// Runs for a new unit and for a new calibration. Losing the calibration while volts are shown
// sends the unit back to dBFS; that signal calls this method again, which fills the boxes, so the
// outer call just returns. levelsVoltsAtFullScale_ still holds the old calibration then, and the
// levels survive.
void GeneratorWindow::UnitChanged() {
  const std::optional<double> volts = VoltsAtFullScale();
  // Volts only through a calibration.
  auto* model = qobject_cast<QStandardItemModel*>(Unit->model());
  if (QStandardItem* item = model->item(1)) item->setEnabled(volts.has_value());
  if (!volts && Unit->currentIndex() != 0) {
    Unit->setCurrentIndex(0);  // comes back here
    return;
  }
  ShowLevelsIn(Unit->currentIndex() == 1, volts.value_or(0.0));
}

// The box rounds to four decimals and keeps to its range, and its value, not the argument, is used
// and saved: 1.23456 becomes 1.2346. The new calibration holds in this window even when the file
// cannot be written.
bool GeneratorWindow::SetFullScale(double volts) {
  {
    const QSignalBlocker blocker(FullScale);
    FullScale->setValue(volts);
  }
  UnitChanged();
  std::string reason;
  if (settings::SaveOutputCalibration(settingsPath_, FullScale->value(), decimalSeparator_,
                                      &reason)) {
    return true;
  }
  State->setText(Q("Unable to write " + settingsPath_ + ": " + reason));
  return false;
}

void GeneratorWindow::MeasureClick() {
  if (!capturing_()) {
    State->setText(
        "Start the capture on the front panel first: the output is measured through "
        "input A");
    return;
  }
  // A sine on A, at the level set, for the loopback into input A.
  {
    const QSignalBlocker blocker(A.Wave);
    A.Wave->setCurrentIndex(0);
  }
  A.On->setChecked(true);
  SettingsChanged();
  // StartStopClick toggles, so it is called only with the output closed; during a fade-out the
  // click starts no measurement. If the output does not open, State already says why and is left
  // alone.
  if (!playback_.IsOpen() || stopping_) {
    if (stopping_) return;
    StartStopClick();
    if (!playback_.IsOpen()) return;
  }
  measuring_ = true;
  settleLeft_ = SettleSeconds;
  measuredSeconds_ = 0;
  sumOfSquares_ = 0;
  MeasureFullScale->setEnabled(false);
  State->setText("Measuring the output through input A");
}

void GeneratorWindow::Captured(measure::BufferFrames frames, const measure::ReadoutUnit& unitA,
                               uint32_t sampleRate) {
  if (!measuring_ || sampleRate == 0) return;
  const auto finish = [this](const QString& text) { EndMeasuring(text); };
  if (!unitA.Calibrated) {
    finish("Not measured: input A reads counts, not volts; calibrate it and choose "
           "\"Calibrated\" on the panel");
    return;
  }
  const double seconds = static_cast<double>(audio::FramesPerBuffer) / sampleRate;
  if (settleLeft_ > 0) {
    settleLeft_ -= seconds;
    return;
  }
  const measure::SignalLevels levels = measure::MeasureLevels(frames, measure::Channel::A, unitA);
  // A sine clipped at the input has lost its peaks, so its RMS would give too low a calibration.
  if (levels.PeakDbfs && *levels.PeakDbfs > -0.1) {
    finish("Not measured: input A is overloaded; lower the level or choose a higher range");
    return;
  }
  // Squares are averaged over time, not RMS values: two equally long buffers of 3 V and 4 V make
  // sqrt(12.5) = 3.54 V, not 3.5 V.
  sumOfSquares_ += levels.AcRms * levels.AcRms * seconds;
  measuredSeconds_ += seconds;
  if (measuredSeconds_ < MeasureSeconds) return;
  const double rms = std::sqrt(sumOfSquares_ / measuredSeconds_);
  // Takes the level set back out: 0.1 V read at -20 dBFS is 0.1 / 0.1 = 1 V at full scale.
  const double fullScale = rms / std::pow(10.0, LevelDbfs(A.Level) / 20);
  // Far below what the sine should give: nothing comes back.
  if (!(fullScale > 1e-4 && fullScale <= settings::MaxVoltsAtFullScale)) {
    finish("Not measured: no sine on input A; connect the output's channel A to it");
    return;
  }
  EndMeasuring(QString("0 dBFS at the output = %1 V RMS").arg(fullScale, 0, 'g', 4));
  SetFullScale(fullScale);  // which says so when the settings file cannot be written
}

void GeneratorWindow::EndMeasuring(const QString& text) {
  measuring_ = false;
  MeasureFullScale->setEnabled(true);
  State->setText(text);
}

// Before the first start there is no synth to tell; StartStopClick reads the controls when it
// makes one.
void GeneratorWindow::SettingsChanged() {
  if (synth_) synth_->Set(Settings());
}

// During a fade-out the button already reads "Start" but stays disabled until event() has closed
// the device. A failure is shown ahead of the other states, so that "Stopped" cannot hide its
// reason.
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

// Runs its own part once per buffer handed back. wasOpen is taken before BufferDone, so that a
// change there or in the close below is noticed at the end.
bool GeneratorWindow::event(QEvent* event) {
  if (event->type() != OutputDoneEvent) return QWidget::event(event);
  const bool wasOpen = playback_.IsOpen();
  playback_.BufferDone();
  // Without the capture no buffers reach Captured, and the measurement would hang with its button
  // disabled.
  if (measuring_ && !capturing_()) {
    EndMeasuring(
        "Not measured: the capture on the front panel stopped; start it, then Measure "
        "again");
  }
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
  // StartStopClick means stop here, since the output is open; a fade already under way is left to
  // finish.
  if (playback_.IsOpen() && !stopping_) StartStopClick();
  QWidget::closeEvent(event);
}

}  // namespace app
