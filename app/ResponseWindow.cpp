/*
 * Runs a stepped sine sweep from a window: the fields are made into a plan for sweep_, captured
 * buffers are fed to it, and the points it yields are plotted, exported or kept as a reference.
 * Progress comes from two sides, through Captured() with what the inputs took in, and through an
 * event posted for each buffer the output hands back. Both lead to ShowSweep(), which sets
 * buttons, status text and plots anew from sweep_'s state. The mode chosen in the box and the kind
 * of sweep last started, levelSweep_, are kept apart, since the box can be changed once a sweep
 * has ended. The choices are read from the settings file at construction and written back at a
 * start and on closing.
 */
#include "app/ResponseWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/DistortionPlot.h"
#include "app/OutputBox.h"
#include "app/ResponsePlot.h"
#include "audio/OutputSignal.h"
#include "export/PngWriter.h"
#include "measure/LevelSweep.h"
#include "measure/ResponseCsv.h"
#include "platform/files/FileReplacement.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/QtString.h"
#include "record/WavHeader.h"

namespace app {

using ui::Q;

namespace {

// Posted from the output's thread for every buffer it hands back.
const QEvent::Type OutputDoneEvent = QEvent::Type(QEvent::User + 21);

QDoubleSpinBox* Spin(QWidget* parent, const char* name, double low, double high, double value,
                     int decimals, const QString& suffix, const QString& tip) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setObjectName(name);
  // Range and decimals are set before the value, because the box clamps and rounds whatever it is
  // given: under Qt's default upper bound of 99.99, a start value of 20000 would end up as 99.99.
  spin->setRange(low, high);
  spin->setDecimals(decimals);
  spin->setValue(value);
  spin->setSuffix(suffix);
  spin->setToolTip(tip);
  return spin;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QString& tip) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setToolTip(tip);
  return button;
}

}  // namespace

// Builds the widgets, then the connections, and only then loads the stored choices, so that a
// stored choice that differs from a default reaches the slots that depend on it. The callback
// handed to sweep_ may run on the output's thread, so it touches no widget and just posts an
// event, which event() handles on the window's own thread.
ResponseWindow::ResponseWindow(MakeOutputs makeOutputs, CaptureRate captureRate,
                               std::string settingsPath, ui::Prompts& prompts,
                               char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      captureRate_(std::move(captureRate)),
      settingsPath_(std::move(settingsPath)),
      prompts_(prompts),
      decimalSeparator_(decimalSeparator),
      sweep_([this] { QCoreApplication::postEvent(this, new QEvent(OutputDoneEvent)); }) {
  setObjectName("ResponseWindow");
  setWindowTitle("Frequency response");
  Output = new OutputBox(std::move(makeOutputs), this);
  F1 = Spin(this, "F1", 1, 100000, 20, 1, " Hz", "Where the sweep starts");
  F2 = Spin(this, "F2", 1, 100000, 20000, 1, " Hz",
            "Where it ends; below half the capture's sample rate");
  PointsPerDecade = new QSpinBox(this);
  PointsPerDecade->setObjectName("PointsPerDecade");
  PointsPerDecade->setRange(1, 100);
  PointsPerDecade->setValue(10);
  PointsPerDecade->setSuffix(" a decade");
  PointsPerDecade->setToolTip("The steps of the sweep");
  Level = Spin(this, "Level", -120, 0, audio::SafeLevelDbfs, 1, " dBFS",
               "The level of the sine played");
  Mode = new QComboBox(this);
  Mode->setObjectName("Mode");
  // The order matters: LevelMode() and ShowChoices() take index 0 as the frequency sweep and index
  // 1 as the level sweep.
  Mode->addItems({"Frequency sweep", "Level sweep"});
  Mode->setToolTip("Gain, phase and distortion against frequency at one level, or distortion "
                   "against level at one frequency (where an amplifier clips)");
  Frequency = Spin(this, "Frequency", 1, 100000, 1000, 1, " Hz",
                   "The frequency the level sweep plays");
  LevelFrom = Spin(this, "LevelFrom", session::ResponseSweep::LowestLevelDbfs, 0, -40, 1,
                   " dBFS", "Where the level sweep starts");
  LevelTo = Spin(this, "LevelTo", session::ResponseSweep::LowestLevelDbfs, 0, audio::SafeLevelDbfs,
                 1, " dBFS",
                 "Where it ends: raise it step by step towards 0 dBFS once the device under "
                 "test is known to take it");
  LevelStep = Spin(this, "LevelStep", 0.1, 20, 2, 1, " dB", "The steps of the level sweep");
  AutoStep = new QCheckBox("Step time chosen", this);
  AutoStep->setObjectName("AutoStep");
  AutoStep->setChecked(true);
  AutoStep->setToolTip("A quarter of each step to settle, then at least a capture buffer and "
                       "four periods of the lowest frequency");
  StepSeconds = Spin(this, "StepSeconds", 0.05, 60, 0.3, 2, " s", "How long each step plays");
  // Set by hand to match the checked AutoStep, whose toggled signal is connected further down and
  // so has not reached this box.
  StepSeconds->setEnabled(false);
  StartStop = Button(this, "StartStop", "&Start sweep",
                     "Plays the sweep on the output and measures it in the capture: connect the "
                     "output to input A, and through the device under test to input B");
  StoreReference = Button(this, "StoreReference", "Store as reference",
                          "Keeps the last sweep (a loopback of the sound card alone, say) to "
                          "show beside the next, or to take off it");
  Relative = new QCheckBox("Relative to the reference", this);
  Relative->setObjectName("Relative");
  Relative->setToolTip("Shows the sweep less the stored reference");
  ShowDistortion = new QCheckBox("Distortion", this);
  ShowDistortion->setObjectName("ShowDistortion");
  ShowDistortion->setToolTip("Shows B's THD+N and THD against frequency in place of gain and "
                             "phase");
  ExportCsv = Button(this, "ExportCsv", "Export &CSV…", "The figures of every step as a table");
  ExportPng = Button(this, "ExportPng", "Export &PNG…", "The plot as a picture");
  SaveRecording = Button(this, "SaveRecording", "Save &recording…",
                         "Both inputs as a WAV file from the sweep's start, with the sweep's "
                         "settings beside it for kalvinta-measure --response");
  State = new QLabel(this);
  State->setObjectName("State");
  State->setWordWrap(true);
  Plot = new ResponsePlot(this);
  Distortion = new DistortionPlot(this);
  plots_ = new QStackedWidget(this);
  plots_->addWidget(Plot);
  plots_->addWidget(Distortion);

  auto* settings = new QGridLayout;
  settings->addWidget(new QLabel("Output:", this), 0, 0);
  settings->addWidget(Output, 0, 1, 1, 5);
  settings->addWidget(new QLabel("Mode", this), 1, 0);
  settings->addWidget(Mode, 1, 1);
  // The frequency sweep's fields and the level sweep's take the same place, one shown.
  const auto row = [this](std::initializer_list<std::pair<const char*, QWidget*>> fields) {
    // The fields were made as children of the window; adding them to this layout moves them under
    // the row's widget, so hiding that one widget hides its labels and fields together.
    auto* widget = new QWidget(this);
    auto* layout = new QGridLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    for (const auto& [label, field] : fields) {
      // Column counts grid cells, two for each pair, and wraps after three pairs: the fourth pair
      // has column 6, which gives row 1, cells 0 and 1, under the first pair.
      layout->addWidget(new QLabel(label, widget), column / 6, column % 6);
      layout->addWidget(field, column / 6, column % 6 + 1);
      column += 2;
    }
    // Each label beside its field, and what is left of the width after the last.
    layout->setColumnStretch(6, 1);
    return widget;
  };
  frequencyFields_ = row({{"From", F1}, {"to", F2}, {"Level", Level}, {"Steps", PointsPerDecade}});
  levelFields_ = row({{"From", LevelFrom}, {"to", LevelTo}, {"in steps of", LevelStep},
                      {"Frequency", Frequency}});
  // Each set of fields has a grid row of its own. ShowMode() hides one of them, and a hidden
  // widget takes no room in a Qt layout, so they seem to share one place.
  settings->addWidget(frequencyFields_, 2, 0, 1, 6);
  settings->addWidget(levelFields_, 3, 0, 1, 6);
  settings->addWidget(AutoStep, 4, 0, 1, 2);
  settings->addWidget(StepSeconds, 4, 2);
  auto* buttons = new QHBoxLayout;
  for (QWidget* widget :
       std::initializer_list<QWidget*>{StartStop, StoreReference, Relative, ShowDistortion,
                                       ExportCsv, ExportPng, SaveRecording}) {
    buttons->addWidget(widget);
  }
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(settings);
  layout->addLayout(buttons);
  layout->addWidget(State);
  // The only item with a stretch factor, so the plots take the height gained when the window
  // grows.
  layout->addWidget(plots_, 1);

  // The step time can be typed only while it is not chosen automatically; StartStopClick() still
  // writes to the disabled box.
  connect(AutoStep, &QCheckBox::toggled, StepSeconds, [this](bool chosen) {
    StepSeconds->setEnabled(!chosen);
  });
  connect(StartStop, &QPushButton::clicked, this, &ResponseWindow::StartStopClick);
  connect(StoreReference, &QPushButton::clicked, this, &ResponseWindow::StoreReferenceClick);
  connect(Relative, &QCheckBox::toggled, this, &ResponseWindow::ShowSweep);
  connect(ShowDistortion, &QCheckBox::toggled, this, &ResponseWindow::ShowMode);
  connect(Mode, &QComboBox::currentIndexChanged, this, &ResponseWindow::ShowMode);
  connect(ExportCsv, &QPushButton::clicked, this, &ResponseWindow::ExportCsvClick);
  connect(ExportPng, &QPushButton::clicked, this, &ResponseWindow::ExportPngClick);
  connect(SaveRecording, &QPushButton::clicked, this, &ResponseWindow::SaveRecordingClick);
  ShowChoices(
      settings::ReadResponseSettings(profile::ProfileFile::Load(settingsPath_), decimalSeparator_));
  // Called outright, because the mode box signals only a change of index: with the frequency sweep
  // stored, index 0 stays as it was and no slot would have hidden the level fields.
  ShowMode();
}

// Cancels while all members still exist, as sweep_'s callback refers to this window.
ResponseWindow::~ResponseWindow() { sweep_.Cancel(); }

// The counterpart of Current(): a setting added to one has to be added to the other, or it is lost
// between sessions. The spin boxes clamp stored values to their own ranges, so a figure out of
// range in the file comes in at the nearest bound.
void ResponseWindow::ShowChoices(const settings::ResponseSettings& settings) {
  Mode->setCurrentIndex(settings.LevelSweep ? 1 : 0);
  F1->setValue(settings.F1);
  F2->setValue(settings.F2);
  PointsPerDecade->setValue(settings.PointsPerDecade);
  Level->setValue(settings.LevelDbfs);
  AutoStep->setChecked(settings.AutoStep);
  StepSeconds->setValue(settings.StepSeconds);
  Frequency->setValue(settings.FrequencyHz);
  LevelFrom->setValue(settings.L1Dbfs);
  LevelTo->setValue(settings.L2Dbfs);
  LevelStep->setValue(settings.StepDb);
  if (!settings.Output.empty()) {
    Output->ListAnew();
    // The output is looked up by its name. If no entry bears it, for instance because the device
    // is unplugged, findText gives -1 and the box keeps its present choice.
    if (const int index = Output->findText(Q(settings.Output)); index >= 0) {
      Output->setCurrentIndex(index);
    }
  }
}

// Reads the fields as they stand now, which need not be what the last sweep played; for that, see
// sweep_.Plan(), LevelsPlayed() and levelPlayed_.
settings::ResponseSettings ResponseWindow::Current() const {
  settings::ResponseSettings settings;
  settings.LevelSweep = LevelMode();
  settings.F1 = F1->value();
  settings.F2 = F2->value();
  settings.PointsPerDecade = PointsPerDecade->value();
  settings.LevelDbfs = Level->value();
  settings.AutoStep = AutoStep->isChecked();
  settings.StepSeconds = StepSeconds->value();
  settings.FrequencyHz = Frequency->value();
  settings.L1Dbfs = LevelFrom->value();
  settings.L2Dbfs = LevelTo->value();
  settings.StepDb = LevelStep->value();
  settings.Output = Output->currentText().toStdString();
  return settings;
}

// A failure is reported and otherwise ignored, so a settings file that can't be written keeps
// neither a sweep from starting nor the window from closing.
void ResponseWindow::SaveSettings() {
  std::string reason;
  if (!settings::SaveResponseSettings(settingsPath_, Current(), decimalSeparator_, &reason)) {
    prompts_.Error(Q("Unable to write " + settingsPath_ + ": " + reason));
  }
}

// The mode chosen in the box, for the next sweep. What has been measured goes by levelSweep_
// instead.
bool ResponseWindow::LevelMode() const { return Mode->currentIndex() == 1; }

// Hides what has no meaning for a level sweep. A hidden Relative box keeps its tick, which is why
// Shown() tests levelSweep_ as well. Ends in ShowSweep(), as the mode decides which plot appears
// before a first sweep.
void ResponseWindow::ShowMode() {
  const bool level = LevelMode();
  frequencyFields_->setVisible(!level);
  levelFields_->setVisible(level);
  ShowDistortion->setVisible(!level);
  StoreReference->setVisible(!level);
  Relative->setVisible(!level);
  setWindowTitle(level ? "Distortion against level" : "Frequency response");
  ShowSweep();
}

// Taken from the tones of the sweep rather than from the level fields, which may have been edited
// since.
std::vector<double> ResponseWindow::LevelsPlayed() const {
  std::vector<double> levels;
  for (const session::SweepTone& tone : sweep_.Tones()) levels.push_back(tone.LevelDbfs);
  return levels;
}

// Comparing with the box's present text works because ShowSweep() disables the output box for as
// long as a sweep runs.
bool ResponseWindow::PlaysOn(const QString& output) const {
  return sweep_.Running() && Output->currentText() == output;
}

// One button for both actions. To start, the conditions are checked in turn, and the first that
// fails puts its reason in State and returns before settings are saved or anything is played.
// Those returns skip ShowSweep(), which would replace the reason with the text for the sweep's
// status.
void ResponseWindow::StartStopClick() {
  if (sweep_.Running()) {
    sweep_.Cancel();
    ShowSweep();
    return;
  }
  // An empty std::function throws when called, so a window given no captureRate is treated as if
  // the capture were stopped. A sweep can therefore run only with captureRate_ set, and event()
  // relies on that.
  const std::optional<uint32_t> rate = captureRate_ ? captureRate_() : std::nullopt;
  if (!rate) {
    State->setText("Start the capture on the front panel first: the sweep is measured in what "
                   "it captures");
    return;
  }
  const std::optional<unsigned> output = Output->Chosen();
  if (!output) {
    State->setText("No output to play on");
    return;
  }
  // Until WatchGenerator() has been called there is nothing to ask, and the check is passed over.
  if (generatorPlaysOn_ && generatorPlaysOn_(Output->currentText())) {
    State->setText("The signal generator plays on " + Output->currentText() +
                   ": stop it first, or its signal spoils the sweep");
    return;
  }
  const double highest = LevelMode() ? Frequency->value() : F2->value();
  // The highest tone must lie strictly below half the sample rate. At 44100 Hz the limit is 22050:
  // an end of 20000 passes, 22050 is refused, and the message names 22049 as the most. Dividing by
  // 2.0 keeps the half of an odd rate.
  if (!(highest < *rate / 2.0)) {
    State->setText(QString("At %1 Hz the sweep can reach %2 Hz at most: lower its end, or choose "
                           "the fastest time base (1 ms/div, 44100 Hz) for the audio band")
                       .arg(*rate)
                       .arg(*rate / 2 - 1));
    return;
  }
  const double lowest = LevelMode() ? Frequency->value() : F1->value();
  if (AutoStep->isChecked()) {
    // The time goes through the box and is read back from there for the plan, so the sweep plays
    // the value the user sees, rounded to two decimals and held between 0.05 and 60 s. It comes
    // before SaveSettings() so that the file gets the same figure.
    StepSeconds->setValue(session::ResponseSweep::AutoStepSeconds(lowest, *rate));
  }
  SaveSettings();
  std::optional<std::string> why;
  // Fixed here for the plots, the exports and Shown(), which must keep treating the points as what
  // they are after the mode box is changed.
  levelSweep_ = LevelMode();
  if (levelSweep_) {
    const measure::LevelSweepPlan plan{Frequency->value(), LevelFrom->value(), LevelTo->value(),
                                       LevelStep->value(), StepSeconds->value()};
    why = sweep_.Start(*Output->Outputs(), *output, plan, *rate);
  } else {
    const measure::SweepPlan plan{F1->value(), F2->value(), PointsPerDecade->value(),
                                  StepSeconds->value()};
    // Kept apart because the frequency plan has no level in it, and the Level box may be changed
    // before SaveRecordingClick() writes the level down.
    levelPlayed_ = Level->value();
    why = sweep_.Start(*Output->Outputs(), *output, plan, levelPlayed_, *rate);
  }
  if (why) {
    State->setText(Q(*why));
    return;
  }
  ShowSweep();
}

// Buffers that arrive with no sweep running are dropped. The display is renewed only if the number
// of points changed or the sweep ended with this buffer; one that merely adds to a step leaves it
// alone.
void ResponseWindow::Captured(std::span<const int16_t> frames, uint32_t sampleRate) {
  if (!sweep_.Running()) return;
  const std::size_t before = sweep_.Points().size();
  sweep_.Captured(frames, sampleRate);
  if (sweep_.Points().size() != before || !sweep_.Running()) ShowSweep();
}

bool ResponseWindow::event(QEvent* event) {
  if (event->type() != OutputDoneEvent) return QWidget::event(event);
  // Noted before OutputBufferDone(), since that call as well as Abandon() may end the sweep;
  // comparing afterwards catches either, and a buffer that ends nothing costs no redraw.
  const bool running = sweep_.Running();
  sweep_.OutputBufferDone();
  // The output's buffers come back whether the capture runs or not: without it the sweep would
  // play on, waiting for ever.
  if (sweep_.Running() && !captureRate_()) {
    sweep_.Abandon("The capture on the front panel stopped: start it, then the sweep again");
  }
  if (running != sweep_.Running()) ShowSweep();
  return true;
}

// The reference is taken off only for a frequency sweep, with Relative ticked and a reference
// stored; otherwise the points come back as measured. The plot and the CSV export both use this,
// so the table agrees with the gain and phase on screen.
std::vector<measure::ResponsePoint> ResponseWindow::Shown() const {
  if (!levelSweep_ && Relative->isChecked() && !reference_.empty())
    return measure::RelativeTo(sweep_.Points(), reference_);
  return sweep_.Points();
}

// Sets the whole display from sweep_ and the boxes and keeps no state of its own, so it can be
// called at any time. Whatever changes the sweep, the reference or the mode has to call it, or
// buttons and plots stay as they were.
void ResponseWindow::ShowSweep() {
  using State_ = session::ResponseSweep::State;
  const session::ResponseSweep& s = sweep_;
  // Alt+S starts it and stops it.
  StartStop->setText(s.Running() ? "&Stop sweep" : "&Start sweep");
  // Output and mode are locked during a sweep: PlaysOn() reads the output's name from the box.
  Output->setEnabled(!s.Running());
  Mode->setEnabled(!s.Running());
  const bool measured = !s.Points().empty();
  // A reference needs a frequency sweep that has ended with at least one point. The CSV and PNG
  // exports are open as soon as one step is measured, even while the sweep goes on.
  StoreReference->setEnabled(!s.Running() && measured && !levelSweep_);
  Relative->setEnabled(!reference_.empty());
  ExportCsv->setEnabled(measured);
  ExportPng->setEnabled(measured);
  SaveRecording->setEnabled(!s.Running() && !s.Recording().empty());
  QString text;
  switch (s.Status()) {
    case State_::Idle:
      text = "Connect the output to input A (the reference) and, through the device under "
             "test, to input B; start the capture on the front panel, then the sweep";
      break;
    case State_::Waiting:
      text = "Waiting for the sweep to come back on channel A…";
      break;
    case State_::Measuring:
      text = QString("Step %1 of %2").arg(s.Points().size()).arg(s.Steps());
      break;
    case State_::Done:
      text = QString("%1 steps measured at %2 Hz").arg(s.Points().size()).arg(s.SampleRate());
      break;
    case State_::Failed:
      text = Q(s.Failure()) + QString(" (%1 of %2 steps measured)")
                                  .arg(s.Points().size())
                                  .arg(s.Steps());
      break;
  }
  if (s.UnderrunFrames() > 0 && s.Status() != State_::Idle) {
    text += QString("; the output ran dry for %1 frames").arg(s.UnderrunFrames());
  }
  State->setText(text);
  // The plot of the sweep measured; before one, of the mode chosen.
  const bool levels = s.Status() == State_::Idle ? LevelMode() : levelSweep_;
  if (levels) {
    // Before a sweep the axis follows the fields, as a preview. Once there is one, the levels
    // played replace them, so later edits can't shift the axis under points already measured.
    Distortion->SetAxis(DistortionPlot::Axis::Level, LevelFrom->value(), LevelTo->value());
    if (s.Status() != State_::Idle) {
      const std::vector<double> played = LevelsPlayed();
      // front() and back() are undefined on an empty vector, so without tones the axis from the
      // fields stays.
      if (!played.empty()) {
        Distortion->SetAxis(DistortionPlot::Axis::Level, played.front(), played.back());
      }
      Distortion->SetPoints(played, s.Points());
    }
  } else {
    // The same rule for frequencies: the fields while idle, then the plan of the sweep, so that
    // curve and axis belong together.
    const double f1 = s.Status() == State_::Idle ? F1->value() : s.Plan().F1;
    const double f2 = s.Status() == State_::Idle ? F2->value() : s.Plan().F2;
    Plot->SetRange(f1, f2);
    Distortion->SetAxis(DistortionPlot::Axis::Frequency, f1, f2);
    std::vector<double> frequencies;
    for (const measure::ResponsePoint& point : s.Points()) frequencies.push_back(point.FrequencyHz);
    Distortion->SetPoints(frequencies, s.Points());
  }
  // A level sweep has only the distortion plot; a frequency sweep shows it when the box is ticked.
  // The cast gives the two unrelated plot pointers a common type, which the conditional operator
  // needs.
  plots_->setCurrentWidget(levels || ShowDistortion->isChecked() ? static_cast<QWidget*>(Distortion)
                                                                   : Plot);
  // The reference is drawn as a curve of its own only while it is not already taken off the
  // points; an empty vector removes it from the plot.
  Plot->SetReference(Relative->isChecked() || reference_.empty()
                         ? std::vector<measure::ResponsePoint>{}
                         : reference_);
  Plot->SetPoints(levels ? std::vector<measure::ResponsePoint>{} : Shown());
}

// Keeps a copy, so the next sweep can replace sweep_'s points. It is held in memory alone and is
// not among the settings saved.
void ResponseWindow::StoreReferenceClick() {
  reference_ = sweep_.Points();
  ShowSweep();
}

// Gives nothing when the dialog yields no answer, and callers then write nothing. The overwrite
// question is asked here because Write() replaces an existing file without asking.
std::optional<QString> ResponseWindow::SaveName(const QString& title, const QString& name,
                                                const QString& filter, const QString& extension) {
  ui::SaveFileRequest request;
  request.title = title;
  request.fileName = name;
  request.filter = filter;
  request.defaultExtension = extension;
  request.overwritePrompt = true;
  const std::optional<ui::SaveFileAnswer> answer = prompts_.SaveFile(request);
  return answer ? std::optional(answer->fileName) : std::nullopt;
}

// Takes the bytes as they are, zeros included, so it serves text and WAV data alike. Errors are
// shown here and not returned, so a caller goes on either way.
void ResponseWindow::Write(const QString& name, std::string_view bytes) {
  std::string reason;
  if (!files::ReplaceFile(QFile::encodeName(name).toStdString(), bytes, &reason)) {
    prompts_.Error("Unable to write " + name + ": " + Q(reason));
  }
}

void ResponseWindow::ExportCsvClick() {
  if (const std::optional<QString> name = SaveName("Export the response", "response.csv",
                                                   "Response (*.csv)|*.csv", "csv")) {
    // A level sweep needs its levels passed beside the points, as the column the figures are
    // listed against; a frequency sweep is written as shown, relative to the reference if that is
    // chosen.
    Write(*name, levelSweep_
                     ? measure::LevelSweepCsv(LevelsPlayed(), sweep_.Points(), decimalSeparator_)
                     : measure::ResponseCsv(Shown(), decimalSeparator_));
  }
}

void ResponseWindow::ExportPngClick() {
  if (const std::optional<QString> name = SaveName("Export the response", "response.png",
                                                   "PNG picture (*.png)|*.png", "png")) {
    // Grabs whichever plot is in front, at its present size on screen, so the picture follows the
    // Distortion box and the window's size. The result tests true when writing failed and then
    // holds the reason.
    if (const picture::WriteError error =
            picture::WritePng(plots_->currentWidget()->grab().toImage(), *name)) {
      prompts_.Error("Unable to write " + *name + ": " + *error);
    }
  }
}

void ResponseWindow::SaveRecordingClick() {
  const std::optional<QString> name = SaveName("Save the sweep's recording", "sweep.wav",
                                               "WAV recording (*.wav)|*.wav", "wav");
  if (!name) return;
  // A span owns nothing and points into sweep_'s recording, so it is taken only once the name is
  // known and used up before this function returns.
  const std::span<const int16_t> samples = sweep_.Recording();
  const auto dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  // Two channels of 16 bits. The RIFF size counts the 36 header bytes after its own field plus the
  // data: one second at 44100 Hz is 88200 samples, so 176400 data bytes and a RIFF size of 176436.
  const record::WavHeaderBytes header =
      record::SerializeWavHeader({sweep_.SampleRate(), 2, 16}, 36 + dataBytes, dataBytes);
  std::string bytes(header.begin(), header.end());
  for (const int16_t sample : samples) {
    // WAV wants the low byte first, and writing byte by byte gives that on any machine. The cast
    // to unsigned keeps the shift free of the sign: -2 is 0xFFFE and becomes FE, then FF.
    bytes += static_cast<char>(static_cast<uint16_t>(sample) & 0xFF);
    bytes += static_cast<char>(static_cast<uint16_t>(sample) >> 8);
  }
  Write(*name, bytes);
  // The settings beside it, and how the offline tool measures a frequency sweep again.
  const measure::SweepPlan& plan = sweep_.Plan();
  // Always a decimal point, whatever decimalSeparator_ is, as QString::number ignores the locale.
  // Ten digits hide binary rounding, so 0.3 is written as 0.3.
  const auto number = [](double value) { return QString::number(value, 'g', 10); };
  QString text;
  if (levelSweep_) {
    const std::vector<double> levels = LevelsPlayed();
    // The level sweep's single frequency is read from the plan's F1. The step is the difference of
    // the first two levels, -38 less -40 giving 2, and 0 when fewer than two were played.
    text = "[LevelSweep]\nFrequency=" + number(plan.F1) +
           "\nL1Dbfs=" + number(levels.empty() ? 0.0 : levels.front()) +
           "\nL2Dbfs=" + number(levels.empty() ? 0.0 : levels.back()) +
           "\nStepDb=" + number(levels.size() > 1 ? levels[1] - levels[0] : 0.0) +
           "\nStepSeconds=" + number(plan.StepSeconds) +
           "\nSampleRate=" + QString::number(sweep_.SampleRate()) +
           "\nOutput=" + Output->currentText() + "\n";
  } else {
    // The argument for the command line below, in the order start, end, steps a decade, seconds a
    // step: 20:20000:10:0.3 for the default fields.
    const QString sweep = number(plan.F1) + ":" + number(plan.F2) + ":" +
                          QString::number(plan.PointsPerDecade) + ":" + number(plan.StepSeconds);
    text = "[Sweep]\nF1=" + number(plan.F1) + "\nF2=" + number(plan.F2) +
           "\nPointsPerDecade=" + QString::number(plan.PointsPerDecade) +
           "\nStepSeconds=" + number(plan.StepSeconds) + "\nLevelDbfs=" + number(levelPlayed_) +
           "\nSampleRate=" + QString::number(sweep_.SampleRate()) +
           "\nOutput=" + Output->currentText() +
           "\n; measured again offline with:\n; kalvinta-measure --response " + sweep + " '" +
           *name + "'\n";
  }
  // The ending is added to the full name, so sweep.wav gets sweep.wav.txt beside it.
  Write(*name + ".txt", text.toStdString());
}

// Closing a window only hides it by default in Qt, so the sweep is cancelled here and does not
// play on unseen. ShowSweep() then leaves the button and boxes right for the next time the window
// opens.
void ResponseWindow::closeEvent(QCloseEvent* event) {
  if (sweep_.Running()) {
    sweep_.Cancel();
    ShowSweep();
  }
  SaveSettings();
  QWidget::closeEvent(event);
}

}  // namespace app
