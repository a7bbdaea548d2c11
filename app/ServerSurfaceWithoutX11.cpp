// A build without the X11 shared-memory path: every widget paints through Qt.
#include "app/ServerSurface.h"

namespace app {

class ServerSurface::Shared {};

ServerSurface::ServerSurface(QWidget* widget) : widget_(widget) {}

ServerSurface::~ServerSurface() = default;

bool ServerSurface::Exposed() const { return false; }

bool ServerSurface::Show(QSize, const QRect&, const Draw&) { return false; }

}  // namespace app
