// The generator and the frequency response, opened from the scope's menu and by F9 and F10:
// beside the front panel, never changing what it shows.
#include <QShortcut>

#include "app/GeneratorWindow.h"
#include "app/ResponseWindow.h"
#include "app/TSoundMeter.h"

namespace app {

namespace {

// The key that opened a window closes it, and so does Escape (once an open list has closed).
void ClosedBy(QWidget* window, Qt::Key key) {
  for (const Qt::Key closing : {key, Qt::Key_Escape}) {
    QObject::connect(new QShortcut(QKeySequence(closing), window), &QShortcut::activated, window,
                     &QWidget::close);
  }
}

void Show(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

std::optional<uint32_t> TSoundMeter::CaptureRate() const {
  if (!session_.HasDevices() || !session_.CaptureRunning()) return std::nullopt;
  return session_.SampleRate();
}

void TSoundMeter::GeneratorClick() {
  Guard([this] {
    if (!generator_) {
      generator_ = new GeneratorWindow(
          platform_.MakeOutputs, [this] { return CaptureRate().has_value(); },
          platform_.SettingsPath, platform_.LastOutputPath, platform_.DecimalSeparator, this);
      generator_->WatchSweep([this](const QString& output) {
        return response_ != nullptr && response_->PlaysOn(output);
      });
      ClosedBy(generator_, Qt::Key_F9);
    }
    Show(generator_);
  });
}

void TSoundMeter::ResponseClick() {
  Guard([this] {
    if (!response_) {
      response_ = new ResponseWindow(
          platform_.MakeOutputs, [this] { return CaptureRate(); }, platform_.SettingsPath,
          *platform_.Prompts, platform_.DecimalSeparator, this);
      response_->WatchGenerator([this](const QString& output) {
        return generator_ != nullptr && generator_->PlaysOn(output);
      });
      ClosedBy(response_, Qt::Key_F10);
    }
    Show(response_);
  });
}

}  // namespace app
