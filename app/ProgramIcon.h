#pragma once

#include <QIcon>

namespace app {

// The program's 32 x 32 icon: a small scope screen with a green trace.
QIcon ProgramIcon();

}  // namespace app
