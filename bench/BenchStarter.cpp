// Loaded into the real program by a benchmark, on any display (X11, Wayland), where no tool
// can click for it: QT_PLUGIN_PATH=BUILD/bench/plugins
// QT_QPA_GENERIC_PLUGINS=kalvintabench:WHAT:FILE. Once the main window is on the screen it
// presses Start, opens the analyser when WHAT is "analyser" (as F2 does), and then writes FILE,
// so that the script knows when the measured stretch may begin. It does nothing more: the
// program runs as a person started it.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

class Starter : public QObject {
 public:
  Starter(bool openAnalyser, QString marker)
      : openAnalyser_(openAnalyser), marker_(std::move(marker)) {
    connect(&poll_, &QTimer::timeout, this, &Starter::TryStart);
    poll_.start(100);
  }

 private:
  void TryStart() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* start = window->findChild<QAbstractButton*>("StartStop");
      if (start == nullptr || !window->isVisible() || window->windowHandle() == nullptr ||
          !window->windowHandle()->isExposed()) {
        continue;
      }
      poll_.stop();
      start->click();
      if (openAnalyser_) {
        for (QAction* action : window->findChildren<QAction*>()) {
          if (action->shortcut() == QKeySequence(Qt::Key_F2)) action->trigger();
        }
      }
      QFile file(marker_);
      if (file.open(QIODevice::WriteOnly)) file.write("started\n");
      return;
    }
  }

  bool openAnalyser_;
  QString marker_;
  QTimer poll_;
};

}  // namespace

class BenchStarterPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "BenchStarter.json")
 public:
  QObject* create(const QString& key, const QString& arguments) override {
    if (key.compare("kalvintabench", Qt::CaseInsensitive) != 0) return nullptr;
    const qsizetype colon = arguments.indexOf(':');
    if (colon < 0) return nullptr;
    return new Starter(arguments.left(colon) == "analyser", arguments.mid(colon + 1));
  }
};

#include "BenchStarter.moc"
