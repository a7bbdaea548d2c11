#pragma once

#include <QString>

namespace app {

// The number texts of the analyser window: its spectrum's axis and readouts, its tables. A
// shown text has the true minus sign (U+2212), as wide as a digit; a copied one the ASCII
// hyphen that a spreadsheet reads.

// A figure to a fixed number of decimals with the minus given; a value that rounds to zero has
// none: "−20.00", "1.414".
QString FixedText(double value, int decimals, QChar minus, char separator);

// A number as QString::number writes it, with the true minus sign: "−0.5".
QString WithTrueMinus(QString number);

// An axis label: a round frequency in hertz or kilohertz, "500 Hz", "2.5 kHz".
QString AxisHertzText(double hertz);
// An axis label: a whole number of decibels, "−40".
QString AxisLevelText(double db);
// A frequency to the resolution given (the width of a bin), in hertz below 1 kHz and in
// kilohertz above: "997.3 Hz", "20.0107 kHz"; with a sign when signed, for a difference.
QString ReadoutHertzText(double hertz, double resolution, bool signed_ = false);
// A level in dB to a tenth, with a true minus sign: "−20.0".
QString LevelText(double db, bool signed_ = false);

}  // namespace app
