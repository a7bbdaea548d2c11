/*
 * Builds the analyser window and feeds it the buffers the front panel has measured. A change of
 * choice runs ChoicesChanged, which collects the controls through Current, hands the measuring
 * part to analyser_ and redraws from its latest result. A buffer not under Hold goes through
 * BufferMeasured, which analyses it and then refreshes the scale, the table and the plots. Both
 * paths use ShowScale and ShowTable, which read analyser_.Result(), saved_ and perCount_, so these
 * must be current before the calls. saved_ also carries the reference level, which no control
 * holds, between the settings file and SetReferenceClick.
 */
#include "app/AnalyserWindow.h"

#include <QCheckBox>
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

#include "app/AnalyserWindowTable.h"
#include "app/FrequencyPlot.h"
#include "app/MeasurementTable.h"
#include "app/XyView.h"
#include "export/PngWriter.h"
#include "measure/FrequencyLevelsCsv.h"
#include "measure/LevelUnits.h"
#include "measure/SiText.h"
#include "platform/files/FileReplacement.h"
#include "platform/profile/ProfileFile.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/QtString.h"
#include "scope/TraceColours.h"

namespace app {

namespace {

using ui::Q;

// The settings name the measuring choices in the order the analyser numbers them, and the
// controls list them in that order too.
static_assert(static_cast<int>(settings::WindowSetting::Hann) ==
                  static_cast<int>(measure::SpectrumWindow::Hann) &&
              static_cast<int>(settings::WindowSetting::FlatTop) ==
                  static_cast<int>(measure::SpectrumWindow::FlatTop) &&
              static_cast<int>(settings::WindowSetting::BlackmanHarris) ==
                  static_cast<int>(measure::SpectrumWindow::BlackmanHarris) &&
              static_cast<int>(settings::WindowSetting::Rectangular) ==
                  static_cast<int>(measure::SpectrumWindow::Rectangular));
// ChoicesChanged casts the chosen band straight to measure::Bandwidth, so a reordering on either
// side has to stop the build here.
static_assert(static_cast<int>(settings::BandwidthSetting::Audio20k) ==
                  static_cast<int>(measure::Bandwidth::Audio20k) &&
              static_cast<int>(settings::BandwidthSetting::Audio22k) ==
                  static_cast<int>(measure::Bandwidth::Audio22k) &&
              static_cast<int>(settings::BandwidthSetting::Full) ==
                  static_cast<int>(measure::Bandwidth::Full));
// LevelUnit() casts the combo box's index to measure::LevelUnit by way of the setting, and the
// unit's name comes from that cast.
static_assert(static_cast<int>(settings::LevelUnitSetting::Dbv) ==
                  static_cast<int>(measure::LevelUnit::DbV) &&
              static_cast<int>(settings::LevelUnitSetting::Dbu) ==
                  static_cast<int>(measure::LevelUnit::DbU) &&
              static_cast<int>(settings::LevelUnitSetting::Dbfs) ==
                  static_cast<int>(measure::LevelUnit::DbFs) &&
              static_cast<int>(settings::LevelUnitSetting::Dbr) ==
                  static_cast<int>(measure::LevelUnit::DbR));

// The controls' items in the order of the settings' choices.
const char* const WindowNames[] = {"Hann", "Flat top", "Blackman-Harris 7", "Rectangular"};
// The dashes are written as escapes, and the constructor decodes these names with fromUtf8.
const char* const BandwidthNames[] = {"20 Hz\u201320 kHz", "22 Hz\u201322 kHz", "Full band"};
const char* const UnitNames[] = {"dBV", "dBu", "dBFS", "dBr"};

}  // namespace

// The widgets are made without parents; the layouts, splitters and scroll area adopt them when
// they are added, so the window ends up owning them. The saved settings are applied after the
// controls exist and before any signal is connected.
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
  for (const char* name : WindowNames) WindowChoice->addItem(name);
  WindowChoice->setToolTip(
      "Window of the spectrum: Hann; flat top for true amplitudes between bins; 7-term "
      "Blackman-Harris for the deepest floor; rectangular for signals whose periods divide the "
      "transform");
  LengthChoice = new QComboBox;
  // The lengths double from MinPoints, and each item carries its number of points as data.
  // ShowChoices and Current go by that data, so they do not depend on the item's position or its
  // text.
  for (int32_t points = settings::AnalyserSettings::MinPoints;
       points <= settings::AnalyserSettings::MaxPoints; points *= 2) {
    LengthChoice->addItem(QString::number(points) + " points", points);
  }
  LengthChoice->setToolTip(
      "Length of the transform over the latest frames of consecutive buffers: longer gives finer "
      "bins and distortion figures of low tones");
  AverageChoice = new QSpinBox;
  AverageChoice->setRange(1, settings::AnalyserSettings::MaxAverage);
  AverageChoice->setPrefix("Average ");
  AverageChoice->setToolTip(
      "Buffers in the exponential average of the spectrum and of the distortion figures");
  BandwidthChoice = new QComboBox;
  for (const char* name : BandwidthNames) BandwidthChoice->addItem(QString::fromUtf8(name));
  BandwidthChoice->setToolTip("Band of THD+N and SINAD, clipped to half the sample rate");
  AWeighting = new QCheckBox("A-weighting");
  AWeighting->setToolTip("Weight the noise of THD+N and SINAD by the A curve");
  UnitChoice = new QComboBox;
  for (const char* name : UnitNames) UnitChoice->addItem(name);
  UnitChoice->setToolTip(
      "Unit of the RMS level and the spectrum: dB re 1 V, re 0.775 V, re full scale (a "
      "full-scale sine reads 0 dBFS), or re the reference level");
  SetReference = new QPushButton("Set reference");
  ScaleChoice = new QComboBox;
  // Index 1 means density: ShowChoices, Current and ShowScale test for that number, so the order
  // of the items matters.
  ScaleChoice->addItems({"Per bin", "Per √Hz"});
  ScaleChoice->setToolTip(
      "Spectrum levels per bin (a tone reads its level), or as a density per root hertz (noise "
      "reads the same at any length)");
  AxisChoice = new QComboBox;
  // Index 1 means logarithmic, as ShowChoices and Current take it.
  AxisChoice->addItems({"Linear", "Logarithmic"});
  AxisChoice->setToolTip("Frequency axis of the spectrum");
  PeakHold = new QCheckBox("Peak hold");
  PeakHold->setToolTip("Keep the highest level of every bin; switch off and on to start anew");
  ExportCsv = new QPushButton("Spectrum CSV…");
  ExportPng = new QPushButton("Spectrum PNG…");
  Calibrate = new QPushButton("Calibration…");
  Calibrate->setToolTip("Calibrate the input from a known voltage");
  State = new QLabel;
  // Each list is used twice, for the focus policy and for the order of its row of controls. A new
  // control has to join one of them to get both.
  const std::initializer_list<QWidget*> measuring = {WindowChoice,    LengthChoice, AverageChoice,
                                                     BandwidthChoice, AWeighting,   SingleShot};
  const std::initializer_list<QWidget*> showing = {
      UnitChoice, SetReference, ScaleChoice, AxisChoice, PeakHold, ExportCsv, ExportPng};
  // The controls ask for keyboard focus by Tab and not by a mouse click.
  for (QWidget* control : measuring) control->setFocusPolicy(Qt::TabFocus);
  for (QWidget* control : showing) control->setFocusPolicy(Qt::TabFocus);
  Calibrate->setFocusPolicy(Qt::TabFocus);

  // The columns are the channels, 0 for A and 1 for B, in the colours of their traces. The rows
  // come from the same list in which Cell and Reason look up a name.
  Table = new MeasurementTable(
      TableRowNames(), {{"A", QColor(scope::TraceColourA)}, {"B", QColor(scope::TraceColourB)}});
  // Two columns for each channel, level and then percentage: ShowTable writes channel c to columns
  // 2c and 2c + 1.
  Harmonics = new MeasurementTable(HarmonicRowNames(), {{"A dBc", QColor(scope::TraceColourA)},
                                                        {"A %", QColor(scope::TraceColourA)},
                                                        {"B dBc", QColor(scope::TraceColourB)},
                                                        {"B %", QColor(scope::TraceColourB)}});
  Hint = new QLabel;
  Hint->setWordWrap(true);
  Hint->hide();
  // A window too short for every row scrolls the tables.
  auto* tables = new QWidget;
  auto* tablesLayout = new QVBoxLayout(tables);
  tablesLayout->setContentsMargins(0, 0, 0, 0);
  tablesLayout->addWidget(Table);
  tablesLayout->addWidget(Harmonics);
  // The stretch takes the spare height, so the tables stay together at the top of the scroll area.
  tablesLayout->addStretch();
  auto* tableArea = new QScrollArea;
  tableArea->setWidget(tables);
  tableArea->setWidgetResizable(true);
  tableArea->setMinimumWidth(380);

  Spectrum = new FrequencyPlot;
  Xy = new XyView;

  auto* choices = new QVBoxLayout;
  auto* first = new QHBoxLayout;
  for (QWidget* control : measuring) first->addWidget(control);
  first->addStretch();
  first->addWidget(State);
  auto* second = new QHBoxLayout;
  for (QWidget* control : showing) second->addWidget(control);
  second->addStretch();
  choices->addLayout(first);
  choices->addLayout(second);
  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(Spectrum);
  right->addWidget(Xy);
  // Spare height is shared 3 to 2 between the spectrum and the view below it.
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
  // The left pane keeps the default stretch of 0, so width gained by enlarging the window goes to
  // the plots.
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  // Over the tables, not under them where the table's scrolling would hide it.
  layout->addWidget(Hint);
  layout->addWidget(split, 1);
  // The size for a window without a saved place; a saved one replaces it below.
  resize(900, 600);

  // Has to come before the three calls below, which read saved_ directly or through Current.
  saved_ =
      settings::ReadAnalyserSettings(profile::ProfileFile::Load(settingsPath_), decimalSeparator_);
  // Current stores geometry(), which leaves out the window frame just as setGeometry does, so the
  // place does not creep by the frame's width from one session to the next.
  if (saved_.Place) {
    setGeometry(saved_.Place->Left, saved_.Place->Top, saved_.Place->Width, saved_.Place->Height);
  }
  ShowChoices(saved_);
  ShowReference();
  // Called by hand because nothing is connected yet: this gives the analyser, the plot and the
  // tables the loaded choices before the first buffer arrives.
  ChoicesChanged();

  // Connected after ShowChoices, whose setters would otherwise run ChoicesChanged with some
  // controls still at their defaults. SingleShot is not among them, since its state is read when a
  // buffer arrives and when the settings are collected.
  connect(WindowChoice, &QComboBox::currentIndexChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(LengthChoice, &QComboBox::currentIndexChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(AverageChoice, &QSpinBox::valueChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(BandwidthChoice, &QComboBox::currentIndexChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(AWeighting, &QCheckBox::toggled, this, &AnalyserWindow::ChoicesChanged);
  connect(UnitChoice, &QComboBox::currentIndexChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(ScaleChoice, &QComboBox::currentIndexChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(AxisChoice, &QComboBox::currentIndexChanged, this, &AnalyserWindow::ChoicesChanged);
  connect(PeakHold, &QCheckBox::toggled, this, &AnalyserWindow::ChoicesChanged);
  connect(SetReference, &QPushButton::clicked, this, &AnalyserWindow::SetReferenceClick);
  connect(ExportCsv, &QPushButton::clicked, this, &AnalyserWindow::ExportCsvClick);
  connect(ExportPng, &QPushButton::clicked, this, &AnalyserWindow::ExportPngClick);
}

// Puts stored choices into the controls, the reverse of Current. The enum values serve as item
// indices, which holds as long as the name arrays keep the order of the settings' enums.
void AnalyserWindow::ShowChoices(const settings::AnalyserSettings& settings) {
  WindowChoice->setCurrentIndex(static_cast<int>(settings.Window));
  // Found by the item's data, because the setting holds the number of points and not an index.
  LengthChoice->setCurrentIndex(LengthChoice->findData(settings.Points));
  AverageChoice->setValue(settings.Average);
  BandwidthChoice->setCurrentIndex(static_cast<int>(settings.Bandwidth));
  AWeighting->setChecked(settings.AWeighting);
  UnitChoice->setCurrentIndex(static_cast<int>(settings.LevelUnit));
  ScaleChoice->setCurrentIndex(settings.Density ? 1 : 0);
  AxisChoice->setCurrentIndex(settings.LogFrequency ? 1 : 0);
  PeakHold->setChecked(settings.PeakHold);
  SingleShot->setChecked(settings.SingleShot);
}

// Collects the settings as they stand on screen, for ChoicesChanged to apply and SaveSettings to
// write. It leaves saved_ untouched.
settings::AnalyserSettings AnalyserWindow::Current() const {
  // Starting from saved_ keeps the reference and its calibration flag, which no control shows;
  // starting from a fresh object would drop them from the file at the next save.
  settings::AnalyserSettings settings = saved_;
  const QRect place = geometry();
  settings.Place = settings::AnalyserPlace{place.x(), place.y(), place.width(), place.height()};
  settings.Window = static_cast<settings::WindowSetting>(WindowChoice->currentIndex());
  settings.Points = LengthChoice->currentData().toInt();
  settings.Average = AverageChoice->value();
  settings.Bandwidth = static_cast<settings::BandwidthSetting>(BandwidthChoice->currentIndex());
  settings.AWeighting = AWeighting->isChecked();
  settings.LevelUnit = static_cast<settings::LevelUnitSetting>(UnitChoice->currentIndex());
  settings.Density = ScaleChoice->currentIndex() == 1;
  settings.LogFrequency = AxisChoice->currentIndex() == 1;
  settings.PeakHold = PeakHold->isChecked();
  settings.SingleShot = SingleShot->isChecked();
  return settings;
}

// Applies the controls to the analyser and the plot, then redraws from the last result, so that a
// new unit or scale shows at once, even under Hold when no buffer is being analysed.
void AnalyserWindow::ChoicesChanged() {
  const settings::AnalyserSettings chosen = Current();
  // A copy, taken before SetChoices, to compare with afterwards. Unit, scale and axis are no part
  // of these choices, so changing them keeps the held peaks.
  const measure::AnalyserChoices before = analyser_.Choices();
  measure::AnalyserChoices choices;
  choices.Window = static_cast<measure::SpectrumWindow>(chosen.Window);
  choices.Average = chosen.Average;
  choices.Points = chosen.Points;
  choices.Band = static_cast<measure::Bandwidth>(chosen.Bandwidth);
  choices.Weight = chosen.AWeighting ? measure::Weighting::A : measure::Weighting::None;
  analyser_.SetChoices(choices);
  // A peak held through another window or length is no peak of this one.
  if (!(analyser_.Choices() == before)) Spectrum->ClearPeakHold();
  Spectrum->SetLogFrequency(chosen.LogFrequency);
  Spectrum->SetPeakHold(chosen.PeakHold);
  // The legend follows the controls, while the table's window, length and average rows follow the
  // last result; the two can differ until the next buffer is analysed.
  Spectrum->SetLegend(LegendText(chosen));
  // The button is of use with dBr alone, the one unit whose offset depends on the reference.
  SetReference->setEnabled(chosen.LevelUnit == settings::LevelUnitSetting::Dbr);
  // The scale and the table depend on the unit and the density as well as on the result, so both
  // are redone for any change.
  ShowScale();
  ShowTable();
}

// Rebuilds the whole tip from saved_, so it can be called again after every change of the
// reference. An uncalibrated reference is passed without a unit and gets the word counts appended.
void AnalyserWindow::ShowReference() {
  QString tip = "Take channel A's RMS level (B's when A is off) as 0 dBr";
  if (saved_.Reference) {
    tip += "; now " + QString::fromStdString(measure::SiText(
                          *saved_.Reference, 5, saved_.ReferenceCalibrated ? "V" : "",
                          decimalSeparator_, saved_.ReferenceCalibrated));
    if (!saved_.ReferenceCalibrated) tip += " counts";
  }
  SetReference->setToolTip(tip);
}

// Takes the first channel, A before B, that is on and has a positive RMS level; B therefore also
// serves when A is on but silent. With a reference of 0.5 V, a later level of 1 V reads about
// +6.02 dBr.
void AnalyserWindow::SetReferenceClick() {
  const measure::AnalyserResult& result = analyser_.Result();
  for (const measure::AnalyserChannel* channel : {&result.A, &result.B}) {
    // Written as a negated comparison so that NaN is refused along with zero. A reference of zero
    // would have no decibel ratio.
    if (!channel->On || !(channel->Levels.Rms > 0.0)) continue;
    saved_.Reference = channel->Levels.Rms;
    // Remembers whether the level was in volts or counts, so that LevelOffsetDb can refuse to
    // compare one with the other.
    saved_.ReferenceCalibrated = result.Calibrated;
    ShowReference();
    ShowScale();
    ShowTable();
    return;
  }
  // Reached when neither channel qualifies; an earlier reference stays in force.
  State->setText("No level to take as the reference");
}

// Runs once for each buffer, after the panel's own pass, whose mode, trigger state and calibration
// it uses. The order inside matters: units per count first, then the analysis, then the displays
// that read both.
bool AnalyserWindow::BufferMeasured(measure::BufferFrames frames,
                                    const measure::PanelSnapshot& panel,
                                    const scope::TraceControls& traces,
                                    const measure::AnalysisResult& pass,
                                    const measure::Calibration& calibration, uint32_t sampleRate) {
  // Returns before anything is changed, so the tables and plots keep their last figures and no new
  // hold is asked for.
  if (panel.Hold) {
    State->setText("Held");
    return false;
  }
  // LevelOffsetDb needs these for dBFS, so they are set before ShowScale and ShowTable run.
  perCount_ = {measure::UnitOf(pass.Mode, pass.Mode.A, calibration).PerCount,
               measure::UnitOf(pass.Mode, pass.Mode.B, calibration).PerCount};
  const measure::AnalyserResult& result =
      analyser_.Analyse(frames, pass, panel, calibration, sampleRate);
  // A longer transform shows nothing until its frames are in: say so, rather than look stuck.
  const bool gathering = (result.A.On && result.A.Gap == measure::FigureGap::FramesComing) ||
                         (result.B.On && result.B.Gap == measure::FigureGap::FramesComing);
  State->setText(QString::number(sampleRate) + " Hz" +
                 (gathering ? ", gathering " + QString::number(result.Points) + " frames" : ""));
  // The scale comes before the spectrum is shown, because its unit and density offset depend on
  // this result's calibration, sample rate and length.
  ShowScale();
  ShowTable();
  Spectrum->Show(result);
  scope::TraceView view;
  view.A = scope::TraceChannelOf(panel.A, pass.Mode.A, traces.A);
  view.B = scope::TraceChannelOf(panel.B, pass.Mode.B, traces.B);
  view.RawDataDown = traces.RawDataDown;
  Xy->Show(frames, view);
  // Asks the panel to hold when the button is down and the trigger indicator of this pass is
  // yellow. A buffer with another colour returns false, and the shot stays armed for the next one.
  return SingleShot->isChecked() && pass.Trigger.Synchronized == measure::IndicatorColour::Yellow;
}

// Writes the analyser's last result. The chosen unit, density and peak hold are not passed on, so
// the file does not follow them as the picture does.
void AnalyserWindow::ExportCsvClick() {
  ui::SaveFileRequest request;
  request.title = "Export the spectrum";
  request.fileName = "spectrum.csv";
  request.filter = "Spectrum (*.csv)|*.csv";
  request.defaultExtension = "csv";
  request.overwritePrompt = true;
  const std::optional<ui::SaveFileAnswer> answer = prompts_.SaveFile(request);
  // An empty answer means that the dialog was cancelled, which is no error and is passed over in
  // silence.
  if (!answer) return;
  std::string reason;
  // encodeName turns the name into the bytes the file system expects. The text is complete before
  // ReplaceFile is called, and reason is read only after a failure.
  if (!files::ReplaceFile(QFile::encodeName(answer->fileName).toStdString(),
                          measure::FrequencyLevelsCsv(analyser_.Result(), decimalSeparator_),
                          &reason)) {
    prompts_.Error("Unable to write " + answer->fileName + ": " + Q(reason));
  }
}

// Exports the plot as it is shown, with its legend, so a reader of the picture can tell the
// window, length and average.
void AnalyserWindow::ExportPngClick() {
  ui::SaveFileRequest request;
  request.title = "Export the spectrum";
  request.fileName = "spectrum.png";
  request.filter = "PNG picture (*.png)|*.png";
  request.defaultExtension = "png";
  request.overwritePrompt = true;
  const std::optional<ui::SaveFileAnswer> answer = prompts_.SaveFile(request);
  if (!answer) return;
  // The returned value is true when there was an error, and then holds its message. The device
  // pixel ratio gives the picture the resolution of the screen the window is on.
  if (const picture::WriteError error =
          picture::WritePng(Spectrum->PictureWithLegend(devicePixelRatioF()), answer->fileName)) {
    prompts_.Error("Unable to write " + answer->fileName + ": " + *error);
  }
}

// Reads the controls at the moment of the call, so the file gets the present place and choices
// together with the reference in saved_.
void AnalyserWindow::SaveSettings() {
  std::string reason;
  if (!settings::SaveAnalyserSettings(settingsPath_, Current(), decimalSeparator_, &reason)) {
    prompts_.Error(Q("Unable to write " + settingsPath_ + ": " + reason));
  }
}

// The event is accepted even when saving fails: the user sees the error box and the window still
// closes.
void AnalyserWindow::closeEvent(QCloseEvent* event) {
  SaveSettings();
  event->accept();
}

}  // namespace app
