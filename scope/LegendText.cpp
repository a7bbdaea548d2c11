#include "scope/LegendText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace scope {

namespace {

struct SplitLabel {
  QString Number;
  QString Unit;
};

SplitLabel Split(const QString& label) {
  SplitLabel split;
  for (const QChar c : label) {
    const bool numeric = (c >= u'0' && c <= u'9') || c == u'.' || c == u',';
    (numeric ? split.Number : split.Unit) += c;
  }
  return split;
}

// Blanks and control characters, the characters that trimming a caption removes.
QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= u' ') ++begin;
  while (end > begin && text[end - 1].unicode() <= u' ') --end;
  return text.mid(begin, end - begin);
}

// A non-negative value rounded to Mantissa x 10^Exponent.
struct Rounded {
  int64_t Mantissa = 0;
  int Exponent = 0;
};

// Two significant digits and at most two decimals, halves away from zero. The halves are
// judged on the value's 15-digit decimal form, so that a label 0.35 halves to 0.18 as written
// and not to the 0.17 that its binary value would give.
Rounded RoundForLegend(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.14e", value);
  // "d.dddddddddddddde+XX": significant digit i has the place 10^(exponent - i).
  const std::string digits = text[0] + std::string(text + 2, 14);
  const int exponent = std::atoi(text + 17);
  const int lastPlace = std::max(exponent - 1, -2);
  const int kept = exponent - lastPlace + 1;  // 2, or fewer for values below 0.1
  Rounded rounded{0, lastPlace};
  for (int i = 0; i < kept; ++i) rounded.Mantissa = rounded.Mantissa * 10 + (digits[i] - '0');
  if (kept >= 0 && digits[kept] >= '5') ++rounded.Mantissa;
  return rounded;
}

QString FormatForLegend(double value, char decimalSeparator) {
  const Rounded rounded = RoundForLegend(value);
  int64_t mantissa = rounded.Mantissa;
  int exponent = rounded.Exponent;
  while (mantissa != 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    ++exponent;
  }
  const QString digits = QString::number(mantissa);
  const int powerOfTen = exponent + static_cast<int>(digits.size()) - 1;
  if (mantissa != 0 && powerOfTen >= 2) {
    QString text = digits.left(1);
    if (digits.size() > 1) text += QChar(decimalSeparator) + digits.mid(1);
    return text + QStringLiteral("E%1").arg(powerOfTen, 2, 10, QChar(u'0'));
  }
  // Below 100, so at most hundredths times 10^4.
  int64_t hundredths = mantissa;
  for (int place = exponent; place > -2; --place) hundredths *= 10;
  return QStringLiteral("%1%2%3")
      .arg(hundredths / 100)
      .arg(QChar(decimalSeparator))
      .arg(hundredths % 100, 2, 10, QChar(u'0'));
}

}  // namespace

LegendText PerDivisionText(const QString& label, char decimalSeparator) {
  const SplitLabel split = Split(label);
  bool ok = false;
  const double value = QString(split.Number).replace(u',', u'.').toDouble(&ok);
  if (!ok || !std::isfinite(value)) {
    // Named as the conversion saw it, with the locale's decimal marks.
    const QString number =
        QString(split.Number).replace(u'.', u',').replace(u',', QChar(decimalSeparator));
    return {QString(), QStringLiteral("'%1' is not a valid floating point value").arg(number)};
  }
  return {FormatForLegend(value / 2.0, decimalSeparator) + u' ' + TrimBlanks(split.Unit),
          QString()};
}

}  // namespace scope
