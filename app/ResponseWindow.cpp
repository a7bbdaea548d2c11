#include "app/ResponseWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/OutputBox.h"
#include "app/ResponsePlot.h"
#include "audio/OutputSignal.h"
#include "export/PngWriter.h"
#include "measure/ResponseCsv.h"
#include "platform/files/FileReplacement.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/QtString.h"
#include "record/WavHeader.h"

using ui::Q;

namespace {

// Posted from the output's thread for every buffer it hands back.
const QEvent::Type OutputDoneEvent = QEvent::Type(QEvent::User + 21);

QDoubleSpinBox* Spin(QWidget* parent, const char* name, double low, double high, double value,
                     int decimals, const QString& suffix, const QString& tip) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setObjectName(name);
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

ResponseWindow::ResponseWindow(MakeOutputs makeOutputs, CaptureRate captureRate,
                               ui::Prompts& prompts, char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      captureRate_(std::move(captureRate)),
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
  AutoStep = new QCheckBox("Step time chosen", this);
  AutoStep->setObjectName("AutoStep");
  AutoStep->setChecked(true);
  AutoStep->setToolTip("A quarter of each step to settle, then at least a capture buffer and "
                       "four periods of the lowest frequency");
  StepSeconds = Spin(this, "StepSeconds", 0.05, 60, 0.3, 2, " s", "How long each step plays");
  StepSeconds->setEnabled(false);
  StartStop = Button(this, "StartStop", "Start sweep",
                     "Plays the sweep on the output and measures it in the capture: connect the "
                     "output to input A, and through the device under test to input B");
  StoreReference = Button(this, "StoreReference", "Store as reference",
                          "Keeps the last sweep (a loopback of the sound card alone, say) to "
                          "show beside the next, or to take off it");
  Relative = new QCheckBox("Relative to the reference", this);
  Relative->setObjectName("Relative");
  Relative->setToolTip("Shows the sweep less the stored reference");
  ExportCsv = Button(this, "ExportCsv", "Export CSV…", "The figures of every step as a table");
  ExportPng = Button(this, "ExportPng", "Export PNG…", "The plot as a picture");
  SaveRecording = Button(this, "SaveRecording", "Save recording…",
                         "Both inputs as a WAV file from the sweep's start, with the sweep's "
                         "settings beside it for kalvinta-measure --response");
  State = new QLabel(this);
  State->setObjectName("State");
  State->setWordWrap(true);
  Plot = new ResponsePlot(this);

  auto* settings = new QGridLayout;
  settings->addWidget(new QLabel("Output:", this), 0, 0);
  settings->addWidget(Output, 0, 1, 1, 3);
  settings->addWidget(new QLabel("From", this), 1, 0);
  settings->addWidget(F1, 1, 1);
  settings->addWidget(new QLabel("to", this), 1, 2);
  settings->addWidget(F2, 1, 3);
  settings->addWidget(new QLabel("Steps", this), 2, 0);
  settings->addWidget(PointsPerDecade, 2, 1);
  settings->addWidget(new QLabel("Level", this), 2, 2);
  settings->addWidget(Level, 2, 3);
  settings->addWidget(AutoStep, 3, 0, 1, 2);
  settings->addWidget(StepSeconds, 3, 3);
  auto* buttons = new QHBoxLayout;
  for (QWidget* widget : std::initializer_list<QWidget*>{StartStop, StoreReference, Relative,
                                                         ExportCsv, ExportPng, SaveRecording}) {
    buttons->addWidget(widget);
  }
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(settings);
  layout->addLayout(buttons);
  layout->addWidget(State);
  layout->addWidget(Plot, 1);

  connect(AutoStep, &QCheckBox::toggled, StepSeconds, [this](bool chosen) {
    StepSeconds->setEnabled(!chosen);
  });
  connect(StartStop, &QPushButton::clicked, this, &ResponseWindow::StartStopClick);
  connect(StoreReference, &QPushButton::clicked, this, &ResponseWindow::StoreReferenceClick);
  connect(Relative, &QCheckBox::toggled, this, &ResponseWindow::ShowSweep);
  connect(ExportCsv, &QPushButton::clicked, this, &ResponseWindow::ExportCsvClick);
  connect(ExportPng, &QPushButton::clicked, this, &ResponseWindow::ExportPngClick);
  connect(SaveRecording, &QPushButton::clicked, this, &ResponseWindow::SaveRecordingClick);
  ShowSweep();
}

ResponseWindow::~ResponseWindow() { sweep_.Cancel(); }

void ResponseWindow::StartStopClick() {
  if (sweep_.Running()) {
    sweep_.Cancel();
    ShowSweep();
    return;
  }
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
  if (!(F2->value() < *rate / 2.0)) {
    State->setText(QString("At %1 Hz the sweep can reach %2 Hz at most: lower its end, or choose "
                           "the fastest time base (1 ms/div, 44100 Hz) for the audio band")
                       .arg(*rate)
                       .arg(*rate / 2 - 1));
    return;
  }
  if (AutoStep->isChecked()) {
    StepSeconds->setValue(session::ResponseSweep::AutoStepSeconds(F1->value(), *rate));
  }
  const SweepPlan plan{F1->value(), F2->value(), PointsPerDecade->value(), StepSeconds->value()};
  Plot->SetRange(plan.F1, plan.F2);
  levelPlayed_ = Level->value();
  if (const std::optional<std::string> why =
          sweep_.Start(*Output->Outputs(), *output, plan, levelPlayed_, *rate)) {
    State->setText(Q(*why));
    return;
  }
  ShowSweep();
}

void ResponseWindow::Captured(std::span<const int16_t> frames, uint32_t sampleRate) {
  if (!sweep_.Running()) return;
  const std::size_t before = sweep_.Points().size();
  sweep_.Captured(frames, sampleRate);
  if (sweep_.Points().size() != before || !sweep_.Running()) ShowSweep();
}

bool ResponseWindow::event(QEvent* event) {
  if (event->type() != OutputDoneEvent) return QWidget::event(event);
  const bool running = sweep_.Running();
  sweep_.OutputBufferDone();
  if (running != sweep_.Running()) ShowSweep();
  return true;
}

std::vector<ResponsePoint> ResponseWindow::Shown() const {
  if (Relative->isChecked() && !reference_.empty()) return RelativeTo(sweep_.Points(), reference_);
  return sweep_.Points();
}

void ResponseWindow::ShowSweep() {
  using State_ = session::ResponseSweep::State;
  const session::ResponseSweep& s = sweep_;
  StartStop->setText(s.Running() ? "Stop sweep" : "Start sweep");
  Output->setEnabled(!s.Running());
  const bool measured = !s.Points().empty();
  StoreReference->setEnabled(!s.Running() && measured);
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
  Plot->SetReference(Relative->isChecked() || reference_.empty() ? std::vector<ResponsePoint>{}
                                                                  : reference_);
  Plot->SetPoints(Shown());
}

void ResponseWindow::StoreReferenceClick() {
  reference_ = sweep_.Points();
  ShowSweep();
}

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

void ResponseWindow::Write(const QString& name, std::string_view bytes) {
  std::string reason;
  if (!files::ReplaceFile(QFile::encodeName(name).toStdString(), bytes, &reason)) {
    prompts_.Error("Unable to write " + name + ": " + Q(reason));
  }
}

void ResponseWindow::ExportCsvClick() {
  if (const std::optional<QString> name = SaveName("Export the response", "response.csv",
                                                   "Response (*.csv)|*.csv", "csv")) {
    Write(*name, ResponseCsv(Shown(), decimalSeparator_));
  }
}

void ResponseWindow::ExportPngClick() {
  if (const std::optional<QString> name = SaveName("Export the response", "response.png",
                                                   "PNG picture (*.png)|*.png", "png")) {
    if (const picture::WriteError error = picture::WritePng(Plot->grab().toImage(), *name)) {
      prompts_.Error("Unable to write " + *name + ": " + *error);
    }
  }
}

void ResponseWindow::SaveRecordingClick() {
  const std::optional<QString> name = SaveName("Save the sweep's recording", "sweep.wav",
                                               "WAV recording (*.wav)|*.wav", "wav");
  if (!name) return;
  const std::span<const int16_t> samples = sweep_.Recording();
  const auto dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  const record::WavHeaderBytes header =
      record::SerializeWavHeader({sweep_.SampleRate(), 2, 16}, 36 + dataBytes, dataBytes);
  std::string bytes(header.begin(), header.end());
  for (const int16_t sample : samples) {
    bytes += static_cast<char>(static_cast<uint16_t>(sample) & 0xFF);
    bytes += static_cast<char>(static_cast<uint16_t>(sample) >> 8);
  }
  Write(*name, bytes);
  // The settings beside it, and how the offline tool measures it again.
  const SweepPlan& plan = sweep_.Plan();
  const auto number = [](double value) { return QString::number(value, 'g', 10); };
  const QString sweep = number(plan.F1) + ":" + number(plan.F2) + ":" +
                        QString::number(plan.PointsPerDecade) + ":" + number(plan.StepSeconds);
  const QString text = "[Sweep]\nF1=" + number(plan.F1) + "\nF2=" + number(plan.F2) +
                       "\nPointsPerDecade=" + QString::number(plan.PointsPerDecade) +
                       "\nStepSeconds=" + number(plan.StepSeconds) +
                       "\nLevelDbfs=" + number(levelPlayed_) +
                       "\nSampleRate=" + QString::number(sweep_.SampleRate()) +
                       "\nOutput=" + Output->currentText() +
                       "\n; measured again offline with:\n; kalvinta-measure --response " + sweep +
                       " '" + *name + "'\n";
  Write(*name + ".txt", text.toStdString());
}

void ResponseWindow::closeEvent(QCloseEvent* event) {
  if (sweep_.Running()) {
    sweep_.Cancel();
    ShowSweep();
  }
  QWidget::closeEvent(event);
}
