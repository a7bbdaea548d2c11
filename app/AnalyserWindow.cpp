#include "app/AnalyserWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <charconv>

#include "app/FrequencyPlot.h"
#include "app/MeasurementTable.h"
#include "app/XyView.h"
#include "export/PngWriter.h"
#include "measure/FrequencyLevelsCsv.h"
#include "scope/TraceColours.h"
#include "platform/profile/FileReplacement.h"
#include "platform/profile/ProfileFile.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/QtString.h"

namespace {

using ui::Q;

const char* const RowNames[] = {"DC",        "Mean rectified", "RMS",       "AC RMS",
                                "Min",       "Max",            "Peak-to-peak", "Crest factor",
                                "RMS level", "Peak level",     "Frequency", "Period",
                                "THD",       "THD level",      "THD+N",     "THD+N level",
                                "SINAD"};
constexpr int RowCount = sizeof RowNames / sizeof RowNames[0];

}  // namespace

AnalyserWindow::AnalyserWindow(std::string settingsPath, ui::Prompts& prompts,
                               char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      settingsPath_(std::move(settingsPath)),
      prompts_(prompts),
      decimalSeparator_(decimalSeparator) {
  setWindowTitle("Analyser");
  setObjectName("Analyser");

  SingleShot = new QPushButton("Single shot");
  SingleShot->setCheckable(true);
  SingleShot->setToolTip("Hold the front panel on the next buffer whose trigger is found");
  WindowChoice = new QComboBox;
  WindowChoice->addItems({"Hann", "Flat top"});
  WindowChoice->setToolTip("Window of the spectrum: Hann, or flat top for true amplitudes");
  AverageChoice = new QSpinBox;
  AverageChoice->setRange(1, AnalyserSettings::MaxAverage);
  AverageChoice->setPrefix("Average ");
  AverageChoice->setToolTip("Buffers in the exponential average of the spectrum");
  AxisChoice = new QComboBox;
  AxisChoice->addItems({"Linear", "Logarithmic"});
  AxisChoice->setToolTip("Frequency axis of the spectrum");
  ExportCsv = new QPushButton("Spectrum CSV…");
  ExportPng = new QPushButton("Spectrum PNG…");
  Calibrate = new QPushButton("Calibration…");
  Calibrate->setToolTip("Calibrate the input from a known voltage");
  State = new QLabel;
  for (QWidget* control : std::initializer_list<QWidget*>{SingleShot, WindowChoice, AverageChoice,
                                                          AxisChoice, ExportCsv, ExportPng,
                                                          Calibrate}) {
    control->setFocusPolicy(Qt::TabFocus);
  }

  QStringList rows;
  for (const char* name : RowNames) rows << name;
  Table = new MeasurementTable(rows, {{"A", QColor(TraceColourA)}, {"B", QColor(TraceColourB)}});
  // A window too short for every row scrolls the table.
  auto* tableArea = new QScrollArea;
  tableArea->setWidget(Table);
  tableArea->setWidgetResizable(true);
  tableArea->setMinimumWidth(340);

  Spectrum = new FrequencyPlot;
  Xy = new XyView;

  auto* choices = new QHBoxLayout;
  for (QWidget* control : std::initializer_list<QWidget*>{SingleShot, WindowChoice, AverageChoice,
                                                          AxisChoice, ExportCsv, ExportPng}) {
    choices->addWidget(control);
  }
  choices->addStretch();
  choices->addWidget(State);
  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(Spectrum);
  right->addWidget(Xy);
  right->setStretchFactor(0, 3);
  right->setStretchFactor(1, 2);
  auto* split = new QSplitter(Qt::Horizontal);
  // The calibration below the table of the figures it makes true.
  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(tableArea, 1);
  leftLayout->addWidget(Calibrate, 0, Qt::AlignLeft);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  layout->addWidget(split, 1);
  resize(900, 600);

  const AnalyserSettings saved =
      ReadAnalyserSettings(profile::ProfileFile::Load(settingsPath_));
  if (saved.Place) {
    setGeometry(saved.Place->Left, saved.Place->Top, saved.Place->Width, saved.Place->Height);
  }
  WindowChoice->setCurrentIndex(saved.FlatTop ? 1 : 0);
  AverageChoice->setValue(saved.Average);
  AxisChoice->setCurrentIndex(saved.LogFrequency ? 1 : 0);
  SingleShot->setChecked(saved.SingleShot);
  ChoicesChanged();

  connect(WindowChoice, &QComboBox::currentIndexChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(AverageChoice, &QSpinBox::valueChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(AxisChoice, &QComboBox::currentIndexChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(ExportCsv, &QPushButton::clicked, this, &AnalyserWindow::ExportCsvClick);
  connect(ExportPng, &QPushButton::clicked, this, &AnalyserWindow::ExportPngClick);
  ShowTable();
}

AnalyserSettings AnalyserWindow::Current() const {
  AnalyserSettings settings;
  const QRect place = geometry();
  settings.Place = AnalyserPlace{place.x(), place.y(), place.width(), place.height()};
  settings.FlatTop = WindowChoice->currentIndex() == 1;
  settings.Average = AverageChoice->value();
  settings.LogFrequency = AxisChoice->currentIndex() == 1;
  settings.SingleShot = SingleShot->isChecked();
  return settings;
}

void AnalyserWindow::ChoicesChanged() {
  analyser_.SetChoices({WindowChoice->currentIndex() == 1 ? SpectrumWindow::FlatTop
                                                          : SpectrumWindow::Hann,
                        AverageChoice->value()});
  Spectrum->SetLogFrequency(AxisChoice->currentIndex() == 1);
}

bool AnalyserWindow::BufferMeasured(BufferFrames frames, const PanelSnapshot& panel,
                                    const TraceControls& traces, const AnalysisResult& pass,
                                    const Calibration& calibration, uint32_t sampleRate) {
  if (panel.Hold) {
    State->setText("Held");
    return false;
  }
  State->setText(QString::number(sampleRate) + " Hz");
  const AnalyserResult& result =
      analyser_.Analyse(frames, pass, panel, calibration, sampleRate);
  ShowTable();
  Spectrum->Show(result);
  TraceView view;
  view.A = TraceChannelOf(panel.A, pass.Mode.A, traces.A);
  view.B = TraceChannelOf(panel.B, pass.Mode.B, traces.B);
  view.RawDataDown = traces.RawDataDown;
  Xy->Show(frames, view);
  return SingleShot->isChecked() && pass.Trigger.Synchronized == IndicatorColour::Yellow;
}

QString AnalyserWindow::Cell(const QString& row, int column) const {
  for (int r = 0; r < RowCount; ++r) {
    if (row == RowNames[r]) return Table->Text(r, column);
  }
  return {};
}

void AnalyserWindow::ShowTable() {
  const AnalyserResult& result = analyser_.Result();
  const QString unit = result.Calibrated ? " V" : "";
  const auto number = [this](double value, int digits) {
    QString text = QString::number(value, 'g', digits);
    if (decimalSeparator_ != '.') text.replace('.', QChar(decimalSeparator_));
    return text;
  };
  const auto fixed = [this](double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    if (decimalSeparator_ != '.') text.replace('.', QChar(decimalSeparator_));
    return text;
  };
  const AnalyserChannel* channels[] = {&result.A, &result.B};
  for (int column = 0; column < 2; ++column) {
    const AnalyserChannel& c = *channels[column];
    QString texts[RowCount];
    if (c.On && result.SampleRate != 0) {
      const SignalLevels& l = c.Levels;
      int row = 0;
      for (double value : {l.Dc, l.MeanRectified, l.Rms, l.AcRms, l.Min, l.Max, l.PeakToPeak}) {
        texts[row++] = number(value, 5) + unit;
      }
      texts[row++] = l.Crest ? fixed(*l.Crest, 3) : "";
      texts[row++] = l.RmsDb ? fixed(*l.RmsDb, 2) + (result.Calibrated ? " dBV" : " dB") : "";
      texts[row++] = l.PeakDbfs ? fixed(*l.PeakDbfs, 2) + " dBFS" : "";
      texts[row++] = c.FrequencyHz ? fixed(*c.FrequencyHz, 2) + " Hz" : "no signal";
      // As precise as the frequency: its hundredth of a hertz is a part in 10^5 at 1 kHz.
      texts[row++] = c.FrequencyHz ? fixed(1000.0 / *c.FrequencyHz, 4) + " ms" : "";
      if (c.Harmonics && c.Harmonics->Thd && c.Harmonics->Thdn) {
        const Distortion& d = *c.Harmonics;
        texts[row++] = number(100 * *d.Thd, 4) + " %";
        texts[row++] = *d.Thd > 0.0 ? fixed(RatioDb(*d.Thd), 1) + " dB" : "";
        texts[row++] = number(100 * *d.Thdn, 4) + " %";
        texts[row++] = *d.Thdn > 0.0 ? fixed(RatioDb(*d.Thdn), 1) + " dB" : "";
        texts[row++] = d.SinadDb ? fixed(*d.SinadDb, 1) + " dB" : "";
      }
    }
    for (int row = 0; row < RowCount; ++row) Table->SetText(row, column, texts[row]);
  }
}

void AnalyserWindow::ExportCsvClick() {
  ui::SaveFileRequest request;
  request.title = "Export the spectrum";
  request.fileName = "spectrum.csv";
  request.filter = "Spectrum (*.csv)|*.csv";
  request.defaultExtension = "csv";
  request.overwritePrompt = true;
  const std::optional<ui::SaveFileAnswer> answer = prompts_.SaveFile(request);
  if (!answer) return;
  std::string reason;
  if (!files::ReplaceFile(QFile::encodeName(answer->fileName).toStdString(),
                          FrequencyLevelsCsv(analyser_.Result(), decimalSeparator_), &reason)) {
    prompts_.Error("Unable to write " + answer->fileName + ": " + Q(reason));
  }
}

void AnalyserWindow::ExportPngClick() {
  ui::SaveFileRequest request;
  request.title = "Export the spectrum";
  request.fileName = "spectrum.png";
  request.filter = "PNG picture (*.png)|*.png";
  request.defaultExtension = "png";
  request.overwritePrompt = true;
  const std::optional<ui::SaveFileAnswer> answer = prompts_.SaveFile(request);
  if (!answer) return;
  if (const picture::WriteError error =
          picture::WritePng(Spectrum->Picture(devicePixelRatioF()), answer->fileName)) {
    prompts_.Error("Unable to write " + answer->fileName + ": " + *error);
  }
}

void AnalyserWindow::SaveSettings() {
  std::string reason;
  if (!SaveAnalyserSettings(settingsPath_, Current(), &reason)) {
    prompts_.Error(Q("Unable to write " + settingsPath_ + ": " + reason));
  }
}

void AnalyserWindow::closeEvent(QCloseEvent* event) {
  SaveSettings();
  event->accept();
}
