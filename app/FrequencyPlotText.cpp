/*
 * Writes frequencies and levels as short texts for an axis and for readouts. The readouts share
 * Signed, and a value that rounds to zero gets no minus.
 */
#include "app/FrequencyPlotText.h"

#include <algorithm>
#include <cmath>

namespace {

// U+2212: a minus as wide as the plus, the digits then stay in their columns.
constexpr char16_t Minus = u'\u2212';

QString Signed(QString text, bool signed_, bool negative) {
  if (negative) return QChar(Minus) + text;
  return signed_ ? '+' + text : text;
}

}  // namespace

QString AxisHertzText(double hertz) {
  return hertz >= 1000 ? QString::number(hertz / 1000, 'g', 4) + " kHz"
                       : QString::number(hertz, 'g', 4) + " Hz";
}

QString ReadoutHertzText(double hertz, double resolution, bool signed_) {
  const double size = std::abs(hertz);
  const bool kilo = size >= 1000;
  // Decimals follow the resolution in the unit shown: for 1234.5 Hz at 0.5 Hz the step is 0.0005
  // kHz, -log10 of it is 3.3, and four decimals give "1.2345 kHz".
  const double step = kilo ? resolution / 1000 : resolution;
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 0, 6);
  const QString number = QString::number(kilo ? size / 1000 : size, 'f', decimals);
  const bool negative = hertz < 0 && number.toDouble() != 0.0;
  return Signed(number, signed_, negative) + (kilo ? " kHz" : " Hz");
}

QString LevelText(double db, bool signed_) {
  const QString number = QString::number(std::abs(db), 'f', 1);
  return Signed(number, signed_, db < 0 && number.toDouble() != 0.0);
}
