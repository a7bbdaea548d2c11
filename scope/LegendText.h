#pragma once

#include <QString>

namespace scope {

// The per-division text of a range label, such as "0.15 V" for "0.3V", or the conversion
// error that names the number text when the label holds no number.
struct LegendText {
  QString Text;
  QString Error;  // empty when the label converted

  bool Ok() const { return Error.isEmpty(); }
};

// Half the number written in the label (its digits, points and commas, either mark taken as
// the decimal mark) with two significant digits and two decimals, one blank and the rest of
// the label as the unit. From three integer digits on the number is in scientific form
// (1.5E02). Texts use the given decimal separator.
LegendText PerDivisionText(const QString& label, char decimalSeparator);

}  // namespace scope
