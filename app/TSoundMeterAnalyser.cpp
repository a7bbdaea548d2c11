// The analyser window, opened from the scope's menu and by F2.
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "app/AnalyserWindow.h"
#include "app/ScopeImage.h"
#include "app/TSoundMeter.h"

namespace app {

void TSoundMeter::BuildScopeMenu() {
  ScopeMenu = new QMenu(this);
  ScopeMenu->setObjectName("ScopeMenu");
  ScopeMenu->addAction("Save picture…", this, &TSoundMeter::OscilloscopeClick);
  QAction* analyser =
      ScopeMenu->addAction("Analyser…", QKeySequence(Qt::Key_F2), this, &TSoundMeter::AnalyserClick);
  QAction* generator = ScopeMenu->addAction("Signal generator…", QKeySequence(Qt::Key_F9), this,
                                            &TSoundMeter::GeneratorClick);
  QAction* response = ScopeMenu->addAction("Frequency response…", QKeySequence(Qt::Key_F10),
                                           this, &TSoundMeter::ResponseClick);
  ScopeMenu->addAction("Calibration…", this, &TSoundMeter::CalibrationClick);
  // The window holds the actions too, so that their keys work wherever the panel has focus.
  addActions({analyser, generator, response});
  connect(Oscilloscope, &ScopeImage::MenuRequested, ScopeMenu,
          [this](const QPoint& at) { ScopeMenu->popup(at); });
}

void TSoundMeter::AnalyserClick() {
  Guard([this] {
    if (!analyser_) {
      analyser_ = new AnalyserWindow(platform_.SettingsPath, *platform_.Prompts,
                                     platform_.DecimalSeparator, this);
      // The key that opened it closes it, and so does Escape (once an open list has closed).
      connect(analyser_->Calibrate, &QPushButton::clicked, this, &TSoundMeter::CalibrationClick);
      for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Escape}) {
        connect(new QShortcut(QKeySequence(key), analyser_), &QShortcut::activated, analyser_,
                &QWidget::close);
      }
    }
    analyser_->show();
    analyser_->raise();
    analyser_->activateWindow();
  });
}

}  // namespace app
