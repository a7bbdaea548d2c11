#include "record/TDataCapture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/profile/ProfileFile.h"
#include "platform/ui/QtString.h"
#include "platform/ui/WindowFont.h"
#include "record/CaptureSeconds.h"
#include "platform/ui/RadioGroup.h"
#include "record/SamplingPeriod.h"

namespace record {

namespace {

constexpr std::string_view CaptureSection = "Capture";
constexpr std::string_view VisibleSection = "Visible";
constexpr int Seconds = 0;  // the TimeMeasure entries
constexpr int Minutes = 1;

using ui::Q;

QString QtPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

// The stored words are compared in lower case by the ASCII letters only.
bool SameWord(std::string_view stored, std::string_view lowerWord) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  return std::equal(stored.begin(), stored.end(), lowerWord.begin(), lowerWord.end(),
                    [&](char s, char w) { return lower(s) == w; });
}

template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLabel* LabelAbove(QWidget* buddy, const char* name) {
  auto* label = new QLabel(buddy->parentWidget());
  const QRect edit = buddy->geometry();
  Place(label, name, edit.left(), edit.top() - 16, edit.width(), 13);
  label->setBuddy(buddy);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top) {
  auto* button = Place(new QPushButton(parent), name, left, top, 65, 25);
  // Enter in an edit field must neither browse nor close.
  button->setAutoDefault(false);
  return button;
}

// The file as it stands now, or nothing when it exists but cannot be read: saving over it would
// then drop every line of the other sections.
std::optional<profile::ProfileFile> LoadForUpdate(const std::string& path) {
  bool missing = false;
  std::optional<profile::ProfileFile> file = profile::ProfileFile::Read(path, nullptr, &missing);
  if (!file && missing) return profile::ProfileFile();
  return file;
}

// The settings file keeps no more of a value than this; a longer name would come back cut and
// send the next recording to another file.
bool FitsTheSettings(const QString& text) {
  return std::size_t(text.toUtf8().size()) <= profile::ProfileFile::MaxValueLength;
}

QString TooLongMessage() {
  return QString("The file name is longer than %1 characters, more than the settings file can "
                 "keep. Choose a shorter name.")
      .arg(profile::ProfileFile::MaxValueLength);
}

}  // namespace

TDataCapture::TDataCapture(std::string settingsPath, ui::Prompts* prompts, QWidget* parent)
    : QDialog(parent), settingsPath_(std::move(settingsPath)), prompts_(prompts) {
  BuildLayout();
  connect(SamplingType, &ui::RadioGroup::Clicked, this, &TDataCapture::SamplingTypeClick);
  connect(Browse, &QPushButton::clicked, this, &TDataCapture::BrowseClick);
  connect(Close, &QPushButton::clicked, this, &TDataCapture::CloseClick);
  FormCreate();
}

void TDataCapture::BuildLayout() {
  setObjectName("DataCapture");
  // A fixed dialog border with a title and nothing else on the title bar.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(440, 118);
  setFont(ui::WindowFont());

  // Made in tab order, which the focus chain follows. The configurable texts are set by
  // FormCreate.
  SamplingType =
      Place(new ui::RadioGroup(QString(), QStringList(2), 1, this), "SamplingType", 8, 8, 129, 57);
  NameOfFile = Place(new QLineEdit(this), "NameOfFile", 144, 88, 145, 21);
  NameOfFileLabel = LabelAbove(NameOfFile, "NameOfFileLabel");
  Browse = MakeButton(this, "Browse", 296, 88);
  QStringList periods;
  for (const record::SamplingPeriodEntry& entry : record::SamplingPeriods) periods << entry.caption;
  SamplingPeriod =
      Place(new ui::RadioGroup(QString(), periods, 4, this), "SamplingPeriod", 144, 8, 289, 57);
  Close = MakeButton(this, "Close", 368, 88);
  TimeMeasure =
      Place(new ui::RadioGroup(QString(), {"s", "min"}, 1, this), "TimeMeasure", 88, 64, 49, 49);
  CaptureTime = Place(new QLineEdit(this), "CaptureTime", 8, 88, 73, 21);
  CaptureTimeLabel = LabelAbove(CaptureTime, "CaptureTimeLabel");
}

// Fills the controls without running SamplingTypeClick, so the stored file name stays.
void TDataCapture::FormCreate() {
  const profile::ProfileFile file = profile::ProfileFile::Load(settingsPath_);
  auto stored = [&](std::string_view key, const char* fallback) {
    return file.ReadString(CaptureSection, key, fallback);
  };
  NameOfFile->setText(Q(stored("NameOfFile", "captured.csv")));
  SamplingType->SetItemIndex(SameWord(stored("SamplingType", "CSV"), "wav") ? Continual : Sampled);
  CaptureTime->setText(Q(stored("CaptureTime", "1")));
  SamplingPeriod->SetItemIndex(
      record::SamplingPeriodFromStored(file.ReadInteger(CaptureSection, "SamplingPeriod", 1)));
  TimeMeasure->SetItemIndex(SameWord(stored("TimeMeasure", "s"), "s") ? Seconds : Minutes);

  auto caption = [&](std::string_view key, const char* fallback) {
    return Q(file.ReadString(VisibleSection, key, fallback));
  };
  setWindowTitle(caption("DataCaptureDef", "Data capture definition"));
  SamplingType->setTitle(caption("RecordType", "Record type:"));
  SamplingType->SetItemText(Continual, caption("TypeContinual", "continual (WAV file)"));
  SamplingType->SetItemText(Sampled, caption("TypeSampled", "sampled (CSV file)"));
  CaptureTimeLabel->setText(caption("CapturingTime", "Capturing time:"));
  SamplingPeriod->setTitle(caption("SamplingPeriod", "Sampling period:"));
  NameOfFileLabel->setText(caption("FileName", "File name:"));
  Browse->setText(caption("Browse", "Browse"));
  Close->setText(caption("Close", "Close"));

  SamplingPeriod->setEnabled(RecordType() == Sampled);
}

int TDataCapture::RecordType() const { return SamplingType->ItemIndex(); }

std::string TDataCapture::FileName() const {
  return QFile::encodeName(NameOfFile->text()).toStdString();
}

uint32_t TDataCapture::CaptureSeconds() const {
  return record::CaptureSeconds(CaptureTime->text().toStdString(), TimeMeasure->ItemIndex());
}

int TDataCapture::SamplingPeriodIndex() const { return SamplingPeriod->ItemIndex(); }

uint32_t TDataCapture::SamplingIntervalMs() const {
  return record::SamplingPeriods[std::size_t(SamplingPeriodIndex())].intervalMs;
}

void TDataCapture::SamplingTypeClick() {
  const bool sampled = RecordType() == Sampled;
  SamplingPeriod->setEnabled(sampled);
  NameOfFile->setText(sampled ? "captured.csv" : "captured.wav");
}

void TDataCapture::BrowseClick() {
  ui::SaveFileRequest request;
  request.title = "Save As";
  request.fileName = lastBrowsed_;
  const std::optional<ui::SaveFileAnswer> answer = prompts_->SaveFile(request);
  if (!answer) return;
  if (!FitsTheSettings(answer->fileName)) {
    prompts_->Error(TooLongMessage());
    return;
  }
  lastBrowsed_ = answer->fileName;
  NameOfFile->setText(answer->fileName);
}

// Nothing else is validated: an empty name or an unusable capture time is stored as it stands.
// Settings that cannot be written do not keep the user here: the box says so once, and the
// values hold in the dialog for this run.
void TDataCapture::CloseClick() {
  if (!FitsTheSettings(NameOfFile->text())) {
    prompts_->Error(TooLongMessage());
    NameOfFile->setFocus();
    return;
  }
  std::optional<profile::ProfileFile> file = LoadForUpdate(settingsPath_);
  if (file) {
    file->WriteString(CaptureSection, "NameOfFile", NameOfFile->text().toStdString());
    file->WriteString(CaptureSection, "SamplingType", RecordType() == Continual ? " WAV" : " CSV");
    file->WriteString(CaptureSection, "CaptureTime", CaptureTime->text().toStdString());
    file->WriteInteger(CaptureSection, "SamplingPeriod",
                       record::SamplingPeriodToStored(SamplingPeriodIndex()));
    file->WriteString(CaptureSection, "TimeMeasure",
                      TimeMeasure->ItemIndex() == Seconds ? " s" : " min");
  }
  if (!file || !file->Save(settingsPath_, nullptr)) {
    prompts_->Error(QString("Unable to write to %1").arg(QtPath(settingsPath_)));
  }
  accept();
}

void TDataCapture::reject() { CloseClick(); }

// Centred on the screen, also when a parent would have it centred over the main window.
void TDataCapture::showEvent(QShowEvent* event) {
  QRect frame = frameGeometry();
  frame.moveCenter(screen()->availableGeometry().center());
  move(frame.topLeft());
  QDialog::showEvent(event);
}

}  // namespace record
