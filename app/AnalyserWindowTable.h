#pragma once

#include <QString>
#include <QStringList>

#include "settings/AnalyserSettings.h"

namespace app {

// The rows of the analyser's two tables, in the order the window fills them.
QStringList TableRowNames();
QStringList HarmonicRowNames();  // "H2" .. "H10"

// The choices in force as the exported picture's legend names them:
// "Hann, 4096 points, average 8".
QString LegendText(const settings::AnalyserSettings& settings);

}  // namespace app
