#pragma once

#include <memory>
#include <string>

#include "app/ServerSurface.h"

class QWidget;

namespace app {

// The way of each display server the build holds: null where the widget's window is not on one
// (another platform) or its server lacks what the way needs, with *reason set when that is
// worth telling. Before the widget is first shown.
std::unique_ptr<ServerSurface::Way> X11Way(QWidget* widget, std::string* reason);
std::unique_ptr<ServerSurface::Way> WaylandWay(QWidget* widget, std::string* reason);

}  // namespace app
