/*
 * Reads a channel in stretches of about a second and turns a typed voltage into a new calibration.
 * BufferMeasured fills growing_ and copies it to complete_ when a second is full; the live text,
 * the zero and CalibrateClick take their figures through Reading, which prefers the complete one.
 * A change of channel, range or kind drops both readings. A new calibration leaves through
 * install_, and the texts shown afterwards are worked out from current_ again.
 */
#include "app/CalibrationDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace app {

namespace {

// The span of one reading: long enough for many periods of the lowest tone a line input passes,
// short enough to follow a change of the voltage.
constexpr double ReadingSeconds = 1.0;

QString VoltText(double value, char decimalSeparator) {
  QString text = QString::number(value, 'f', 4);
  if (decimalSeparator != '.') text.replace('.', QChar(decimalSeparator));
  return text + " V";
}

}  // namespace

// The dialog holds a reference to current, not a copy, so that object must outlive it. It is const
// here: changes are made to a copy and go out through install.
CalibrationDialog::CalibrationDialog(const measure::Calibration& current, char decimalSeparator,
                                     Installer install, QWidget* parent)
    : QDialog(parent),
      current_(current),
      decimalSeparator_(decimalSeparator),
      install_(std::move(install)) {
  setObjectName("Calibration");
  setWindowTitle("Calibration");

  auto* steps = new QLabel(
      "1. Start the capture. To set the zero, short the input and tick the box below.\n"
      "2. Apply a known voltage to the channel: an AC voltage of known RMS (any frequency the "
      "input passes; a line input passes no DC) or a DC voltage.\n"
      "3. Type its value, choose the range, and press Calibrate.");
  steps->setWordWrap(true);

  ChannelChoice = new QComboBox;
  ChannelChoice->addItems({"A", "B"});
  ChannelChoice->setToolTip("The channel the voltage is applied to");
  RangeChoice = new QComboBox;
  RangeChoice->setToolTip("The range to calibrate: range 1 sets the full scale of both channels");
  KindChoice = new QComboBox;
  KindChoice->addItems({"AC, its RMS", "DC"});
  KindChoice->setToolTip("AC: the voltage's RMS, as a true-RMS meter or a generator gives it");
  Volts = new QDoubleSpinBox;
  // The German locale serves for its decimal comma, so that the value is typed with the same
  // separator VoltText shows.
  Volts->setLocale(QLocale(decimalSeparator == ',' ? QLocale::German : QLocale::C));
  Volts->setDecimals(4);
  Volts->setRange(0.0, 1000.0);
  Volts->setSuffix(" V");
  Volts->setToolTip("The voltage applied");
  ZeroFirst = new QCheckBox("The input is shorted now: take this reading as the zero");
  ZeroFirst->setToolTip("Sets the channel's zero offset from the mean it reads with its input "
                        "shorted; then apply the voltage and calibrate");
  Now = new QLabel;
  Before = new QLabel;
  Message = new QLabel;
  Message->setWordWrap(true);
  for (QLabel* label : {Now, Before, Message}) label->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* form = new QFormLayout;
  form->addRow("Channel:", ChannelChoice);
  form->addRow("Range:", RangeChoice);
  form->addRow("Voltage:", KindChoice);
  form->addRow("Value:", Volts);
  form->addRow("Reading now:", Now);
  form->addRow("Before:", Before);

  auto* buttons = new QDialogButtonBox;
  CalibrateButton = buttons->addButton("Calibrate", QDialogButtonBox::ApplyRole);
  CloseButton = buttons->addButton(QDialogButtonBox::Close);
  // Return calibrates, from the value typed.
  CalibrateButton->setDefault(true);
  connect(CalibrateButton, &QPushButton::clicked, this, &CalibrationDialog::CalibrateClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  connect(ZeroFirst, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) return;
    // The mean of a shorted input is the zero; a second's reading of it.
    measure::Calibration after = current_;
    // Mean() is in raw counts with the old zero still in it, as Described subtracts the zero
    // itself. The rounded mean therefore replaces the old zero and is not added to it: a mean of
    // 12.6 gives 13.
    const int32_t zero = int32_t(std::lround(Reading().Mean()));
    (ChannelChoice->currentIndex() == 0 ? after.ZeroLeft : after.ZeroRight) = zero;
    if (Reading().Frames() == 0) {
      Message->setText("No reading yet: start the capture.");
    } else {
      const std::string failed = install_(after);
      Message->setText(failed.empty() ? QString("Zero offset set: %1 counts.").arg(zero)
                                      : QString::fromStdString(failed));
    }
    // The box works as a button: it unticks itself so that the next tick takes another zero, and
    // the blocker keeps that from firing the handler once more.
    const QSignalBlocker blocker(ZeroFirst);
    ZeroFirst->setChecked(false);
    // The frames read so far were added with the zero in force before, so the reading begins
    // afresh.
    StartReading();
  });
  for (QComboBox* choice : {ChannelChoice, RangeChoice, KindChoice}) {
    connect(choice, &QComboBox::currentIndexChanged, this, [this] { StartReading(); });
  }
  // Connected besides the restart above, since the range labels depend on the channel. FillRanges
  // blocks the range box's signals, so refilling it does not restart the reading again.
  connect(ChannelChoice, &QComboBox::currentIndexChanged, this, [this] { FillRanges(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(steps);
  layout->addLayout(form);
  layout->addWidget(ZeroFirst);
  layout->addWidget(Message);
  layout->addWidget(buttons);
  // The ranges come first: an empty box has index −1, which Request would make range 0 when
  // ShowNow describes the reading.
  FillRanges();
  ShowNow();
}

// Rebuilds the list with the chosen channel's labels and keeps the range selected. Range n stands
// at index n − 1, and labels are read from 1 to 4. On the first fill the index is −1, which max
// turns into 0, so range 1 is selected. Without the blocker, clearing and filling the box would
// fire StartReading.
void CalibrationDialog::FillRanges() {
  const QSignalBlocker blocker(RangeChoice);
  const int kept = std::max(RangeChoice->currentIndex(), 0);
  RangeChoice->clear();
  const auto& labels = ChannelChoice->currentIndex() == 0 ? current_.LabelL : current_.LabelR;
  for (int range = 1; range <= 4; ++range) {
    RangeChoice->addItem(QString("%1: %2").arg(range).arg(QString::fromStdString(labels[range])));
  }
  RangeChoice->setCurrentIndex(kept);
}

void CalibrationDialog::Open(measure::Channel channel, int32_t range) {
  ChannelChoice->setCurrentIndex(channel == measure::Channel::A ? 0 : 1);
  RangeChoice->setCurrentIndex(range - 1);
  Message->clear();
  Before->clear();
  // Setting a box to the index it already has emits no signal, so reopening on the same channel
  // and range would otherwise show the earlier reading.
  StartReading();
  show();
  raise();
  activateWindow();
}

measure::CalibrationRequest CalibrationDialog::Request() const {
  return {ChannelChoice->currentIndex() == 0 ? measure::Channel::A : measure::Channel::B,
          RangeChoice->currentIndex() + 1,
          KindChoice->currentIndex() == 0 ? measure::Coupling::Ac : measure::Coupling::Dc,
          Volts->value()};
}

// Both must go: Reading prefers complete_, so leaving it would show the former channel's figures
// until a new second is full.
void CalibrationDialog::StartReading() {
  growing_.Clear();
  complete_.Clear();
  ShowNow();
}

void CalibrationDialog::BufferMeasured(measure::BufferFrames frames, uint32_t sampleRate) {
  const measure::Channel channel = Request().Which;
  growing_.Add(frames, channel,
               channel == measure::Channel::A ? current_.ZeroLeft : current_.ZeroRight);
  // At 44100 Hz with buffers of 4096 frames, 10 buffers make 40960 and the 11th makes 45056, which
  // completes the reading. A span is thus a second or up to a buffer longer. Until the first is
  // complete the text follows growing_, afterwards it changes once per span.
  if (double(growing_.Frames()) >= ReadingSeconds * sampleRate) {
    complete_ = growing_;
    growing_.Clear();
  }
  ShowNow();
}

QString CalibrationDialog::Described(const measure::Calibration& calibration) const {
  const measure::CalibrationRequest request = Request();
  const measure::CalibrationReading& reading = Reading();
  if (reading.Frames() == 0) return "no reading: start the capture";
  // The reading itself stays in counts, so one reading can be described under the old calibration
  // and then the new. For DC a mean of 1010 with a zero of 10 and 0.001 V per count gives "1.0000
  // V DC".
  const double perCount = measure::VoltsPerCountOf(calibration, request.Which, request.Range);
  if (request.Kind == measure::Coupling::Dc) {
    const int32_t zero =
        request.Which == measure::Channel::A ? calibration.ZeroLeft : calibration.ZeroRight;
    return VoltText((reading.Mean() - zero) * perCount, decimalSeparator_) + " DC";
  }
  return VoltText(reading.AcRms() * perCount, decimalSeparator_) + " RMS (the panel shows " +
         VoltText(reading.MeanRectified() * perCount, decimalSeparator_) +
         ", the mean of the rectified signal)" + (reading.Clipped() ? "; the input clips" : "");
}

void CalibrationDialog::ShowNow() { Now->setText(Described(current_)); }

// Works out the new calibration, installs it, then shows the old and new figures. A refusal or a
// failed install ends early with its message and leaves Before as it was.
void CalibrationDialog::CalibrateClick() {
  const measure::CalibrationOutcome outcome = measure::Calibrate(current_, Request(), Reading());
  if (!outcome.Cal) {
    Message->setText(QString::fromStdString(outcome.Refusal));
    return;
  }
  // Taken before install_: the calibration behind current_ changes there, and the same reading
  // would then be described by the new factors.
  const QString before = Described(current_);
  const std::string failed = install_(*outcome.Cal);
  if (!failed.empty()) {
    Message->setText(QString::fromStdString(failed));
    return;
  }
  Before->setText(before);
  Message->setText(QString("Calibrated: MaxLevel %1, MaxVoltage %2, written to the settings "
                           "file and in use now.")
                       .arg(current_.MaxLevel)
                       .arg(VoltText(current_.MaxVoltage, decimalSeparator_)));
  // The reading is not cleared, so Now can be compared with Before: the same kind of figure under
  // the new calibration and the old.
  ShowNow();
}

}  // namespace app
