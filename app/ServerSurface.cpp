#include "app/ServerSurface.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "app/ServerSurfaceWays.h"

namespace app {

namespace {

// The reasons told so far, and whom to tell: the main thread's alone, as the widgets are.
struct Reports {
  std::function<void(const std::string&)> Report;
  std::vector<std::string> Told;
};
Reports& TheReports() {
  static Reports reports;
  return reports;
}

// A reason is told once, however many widgets it concerns; one told before there was anyone to
// tell waits for them.
void Tell(const std::string& reason) {
  Reports& reports = TheReports();
  for (const std::string& told : reports.Told) {
    if (told == reason) return;
  }
  reports.Told.push_back(reason);
  if (reports.Report) reports.Report(reason);
}

}  // namespace

void ServerSurface::SetReport(std::function<void(const std::string& line)> report) {
  Reports& reports = TheReports();
  reports.Report = std::move(report);
  if (!reports.Report) return;
  for (const std::string& told : reports.Told) reports.Report(told);
}

ServerSurface::ServerSurface(QWidget* widget) : widget_(widget) {
  const QString platform = QGuiApplication::platformName();
  std::string reason;
#if KALVINTA_X11_SHM
  if (platform == "xcb") way_ = X11Way(widget, &reason);
#endif
#if KALVINTA_WAYLAND_SHM
  if (platform.startsWith("wayland")) way_ = WaylandWay(widget, &reason);
#endif
  if (!way_ && !reason.empty()) Tell(reason);
}

ServerSurface::~ServerSurface() = default;

bool ServerSurface::Exposed() const { return way_ != nullptr && way_->Exposed(); }

bool ServerSurface::Show(QSize size, const QRect& box, const Draw& draw) {
  if (!way_) return false;
  std::string reason;
  if (way_->Show(size, box, draw, &reason)) return true;
  PaintThroughQt(reason);
  return false;
}

void ServerSurface::PaintThroughQt(const std::string& reason) {
  // The way may be in the midst of its own work (a paint it gave the widget): it goes once this
  // turn of the event loop is over.
  QTimer::singleShot(0, widget_, [retired = std::shared_ptr<Way>(std::move(way_))] {});
  widget_->setAttribute(Qt::WA_PaintOnScreen, false);
  widget_->setAttribute(Qt::WA_NoSystemBackground, false);
  widget_->update();
  if (!reason.empty()) Tell(reason);
}

}  // namespace app
