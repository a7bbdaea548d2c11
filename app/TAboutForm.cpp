#include "app/TAboutForm.h"
#include "platform/ui/WindowFont.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "KalvintaBuildDate.h"  // written by the build
#include "app/ProgramIcon.h"
#include "platform/ui/Launcher.h"

namespace app {

namespace {

const QColor LinkBlue(0, 0, 255);
const QColor VisitedMaroon(128, 0, 0);

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

// The label keeps the place and at least the size of the form; where the substitute for the
// form's font writes wider, it grows to the right as an auto-sized label would, so that no text,
// the build date least of all, is cut off.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                  const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(left, top, std::max(width, label->sizeHint().width()), height);
  return label;
}

}  // namespace

TAboutForm::TAboutForm(ui::Launcher& launcher, ui::Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      launcher_(launcher),
      prompts_(prompts) {
  setObjectName("AboutForm");
  setWindowTitle("About Dravek Kalvinta & Devidozava");
  setModal(true);
  setFont(ui::WindowFont());
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setFixedSize(326, 117);

  IconImage = MakeLabel(this, "IconImage", 12, 12, 32, 32, QString());
  IconImage->setPixmap(ProgramIcon().pixmap(32, 32));
  IconImage->setAlignment(Qt::AlignCenter);

  Label5 = MakeLabel(this, "Label5", 56, 36, 238, 13, "Sound-card oscilloscope and multimeter");
  // Which build this is, for a report of a fault.
  Label1 = MakeLabel(this, "Label1", 92, 60, 121, 13, "version " KALVINTA_VERSION);
  Label5->setAlignment(Qt::AlignCenter);
  Label1->setAlignment(Qt::AlignCenter);

  Label8 = MakeLabel(this, "Label8", 16, 84, 132, 13, HelpPageName);
  QFont linkFont = Label8->font();
  linkFont.setUnderline(true);
  Label8->setFont(linkFont);
  SetTextColour(Label8, LinkBlue);
  Label8->setCursor(Qt::PointingHandCursor);
  Label8->installEventFilter(this);

  Label2 = MakeLabel(this, "Label2", 172, 84, 71, 13, "Built " + BuildDate());

  Close = new QPushButton("Close", this);
  Close->setObjectName("Close");
  Close->setGeometry(256, 80, 57, 25);
  connect(Close, &QPushButton::clicked, this, &TAboutForm::CloseClick);

  move(screen()->availableGeometry().center() - rect().center());
}

QString FindHelpPage(const QString& programFolder) {
  const QDir folder(programFolder);
  const QString beside = folder.filePath(HelpPageName);
  // The installed page's folder as seen from the installed program's, set by the build.
  const QString installed =
      QDir::cleanPath(QDir(folder.filePath(KALVINTA_DATA_FROM_PROGRAM)).filePath(HelpPageName));
  return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

QString TAboutForm::BuildDate() { return QString::fromLatin1(KalvintaBuildDate); }

void TAboutForm::Label8Click() {
  ui::OpenHelp(launcher_, prompts_, QString());
  SetTextColour(Label8, VisitedMaroon);
}

void TAboutForm::CloseClick() { accept(); }

void TAboutForm::keyPressEvent(QKeyEvent* event) {
  // Only Close ends the box; a dialog would take Escape for a cancel.
  if (event->matches(QKeySequence::Cancel)) return;
  QDialog::keyPressEvent(event);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label8 && event->type() == QEvent::MouseButtonRelease) {
    // A click is a left press and release on the link; letting go beside it is none.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool onLink = Label8->rect().contains(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && onLink) Label8Click();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace app
