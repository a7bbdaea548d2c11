#pragma once

#include <QString>
#include <string>

namespace ui {

// The program's texts are UTF-8 strings; Qt's controls and boxes take QString.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace ui
