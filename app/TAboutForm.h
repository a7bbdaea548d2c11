#pragma once

#include <QDialog>
#include <QString>

namespace ui {
class Launcher;
class Prompts;
}

class QLabel;
class QPushButton;

namespace app {

// The help page's file name. The build puts the page beside the program under this name, an
// installation into share/kalvinta/ of its prefix; the About box links to it and the Help button
// opens it.
inline constexpr const char* HelpPageName = "Kalvinta.html";

// The help page of a program in programFolder: beside the program file in a build folder, else
// where the installation put it. When it is in neither place, the first: the desktop then tells
// the user that the page is missing.
QString FindHelpPage(const QString& programFolder);

// The About box: the program's icon, two credit lines, a link to the help page and the day the
// program was built. It is made once and shown modally as often as asked; the link keeps the
// colour it took.
class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  // A help page that cannot be shown is told through prompts.
  TAboutForm(ui::Launcher& launcher, ui::Prompts& prompts, QWidget* parent = nullptr);

  // The day this program was built, as YYYYMMDD.
  static QString BuildDate();

  // The controls, by their form names.
  QLabel* IconImage;
  QLabel* Label5;
  QLabel* Label1;
  QLabel* Label8;
  QLabel* Label2;
  QPushButton* Close;

 public slots:
  void Label8Click();
  void CloseClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::Launcher& launcher_;
  ui::Prompts& prompts_;
};

}  // namespace app
