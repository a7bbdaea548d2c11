/*
 * Turns frequencies and levels into the strings the axes and readouts show. FixedText does the
 * rounding and the sign, and AxisLevelText, LevelText and ReadoutHertzText build on it, so they
 * agree on when a value has no minus.
 */
#include "app/AnalyserWindowText.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// U+2212: a minus as wide as the plus, the digits then stay in their columns.
constexpr char16_t Minus = u'\u2212';

}  // namespace

QString FixedText(double value, int decimals, QChar minus, char separator) {
  QString number = QString::number(std::abs(value), 'f', decimals);
  if (separator != '.') number.replace('.', QChar(separator));
  // −0.04 to one decimal gives round(0.4) = 0 and reads "0.0"; without this test it would read as
  // a negative zero.
  const bool zero = std::round(std::abs(value) * std::pow(10.0, decimals)) == 0.0;
  return value < 0 && !zero ? minus + number : number;
}

QString AxisHertzText(double hertz) {
  return hertz >= 1000 ? QString::number(hertz / 1000, 'g', 4) + " kHz"
                       : QString::number(hertz, 'g', 4) + " Hz";
}

QString WithTrueMinus(QString number) {
  if (number.startsWith('-')) number[0] = QChar(Minus);
  return number;
}

QString AxisLevelText(double db) { return FixedText(db, 0, QChar(Minus), '.'); }

QString ReadoutHertzText(double hertz, double resolution, bool signed_) {
  // Kilohertz from 1 kHz as the number reads: 999.99 Hz to a tenth is 1.0000 kHz.
  const int hertzDecimals = std::clamp(static_cast<int>(std::ceil(-std::log10(resolution))), 0, 6);
  const double scale = std::pow(10.0, hertzDecimals);
  const bool kilo = std::round(std::abs(hertz) * scale) / scale >= 1000;
  const double step = kilo ? resolution / 1000 : resolution;
  // Counted again, as the unit may have changed: a bin of 2.93 Hz needs 0 decimals in hertz, but a
  // step of 0.00293 gives ceil(2.53) = 3 in kilohertz, so 1500 reads "1.500 kHz".
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 0, 6);
  const QString number = FixedText(kilo ? hertz / 1000 : hertz, decimals, QChar(Minus), '.');
  return (signed_ && !number.startsWith(QChar(Minus)) ? "+" : "") + number +
         (kilo ? " kHz" : " Hz");
}

QString LevelText(double db, bool signed_) {
  const QString number = FixedText(db, 1, QChar(Minus), '.');
  return (signed_ && !number.startsWith(QChar(Minus)) ? "+" : "") + number;
}

}  // namespace app
