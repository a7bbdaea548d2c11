/*
 * Feeds channel labels to PerDivisionText and checks the text for one division, or the error when
 * the label holds no usable number. Digits and separators are gathered from anywhere in the label
 * to form the number, and the remaining characters, trimmed, form the unit. On failure the text
 * stays empty and the error quotes the gathered number.
 */
#include "scope/LegendText.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace scope;

namespace {

struct LegendCase {
  const char* label;
  char separator;
  const char* text;
};

void PrintTo(const LegendCase& c, std::ostream* os) {
  *os << '"' << c.label << "\" with '" << c.separator << "'";
}

class LegendTextOfLabel : public testing::TestWithParam<LegendCase> {};

TEST_P(LegendTextOfLabel, IsHalfTheNumberAndTheTrimmedUnit) {
  const LegendCase c = GetParam();
  const LegendText legend = PerDivisionText(QString::fromUtf8(c.label), c.separator);
  EXPECT_TRUE(legend.Ok()) << legend.Error.toStdString();
  EXPECT_EQ(legend.Text.toStdString(), c.text);
}

// The half is first rounded to two significant digits, then shown with two decimals: 2.5 gives
// 1.25, then 1.3, then "1.30". 199 gives 99.5, which rounds to 100 and so becomes "1E02". In
// "1e9V" the digits 1 and 9 join to 19, half of which is 9.5, and the letters left over make the
// unit "eV".
INSTANTIATE_TEST_SUITE_P(
    Labels, LegendTextOfLabel,
    testing::Values(LegendCase{"0.3V", '.', "0.15 V"}, LegendCase{"30V", '.', "15.00 V"},
                    LegendCase{"3V", '.', "1.50 V"}, LegendCase{"3A", '.', "1.50 A"},
                    LegendCase{"5", '.', "2.50 "}, LegendCase{"300V", '.', "1.5E02 V"},
                    LegendCase{"400V", '.', "2E02 V"}, LegendCase{"0,3 V", '.', "0.15 V"},
                    LegendCase{"0.3V", ',', "0,15 V"}, LegendCase{"300V", ',', "1,5E02 V"},
                    LegendCase{" 3\tmV ", '.', "1.50 mV"}, LegendCase{"0V", '.', "0.00 V"},
                    // Halves go away from zero, judged on the number as written.
                    LegendCase{"2.5V", '.', "1.30 V"}, LegendCase{"0.35V", '.', "0.18 V"},
                    LegendCase{"0.01V", '.', "0.01 V"}, LegendCase{"0.009V", '.', "0.00 V"},
                    LegendCase{"0.9", '.', "0.45 "}, LegendCase{"0.25", '.', "0.13 "},
                    // Rounding that reaches a third integer digit turns scientific.
                    LegendCase{"199V", '.', "1E02 V"}, LegendCase{"198V", '.', "99.00 V"},
                    LegendCase{"1e9V", '.', "9.50 eV"}, LegendCase{"2000000V", '.', "1E06 V"},
                    LegendCase{"V 3", '.', "1.50 V"}));

struct BadLabelCase {
  const char* label;
  char separator;
  const char* error;
};

void PrintTo(const BadLabelCase& c, std::ostream* os) { *os << '"' << c.label << '"'; }

class LegendTextOfBadLabel : public testing::TestWithParam<BadLabelCase> {};

TEST_P(LegendTextOfBadLabel, ReportsTheConversionErrorNamingTheNumberText) {
  const BadLabelCase c = GetParam();
  const LegendText legend = PerDivisionText(QString::fromUtf8(c.label), c.separator);
  EXPECT_FALSE(legend.Ok());
  EXPECT_EQ(legend.Error.toStdString(), c.error);
  EXPECT_TRUE(legend.Text.isEmpty());
}

// Dots and commas both become the given separator before conversion, which is why "0.3,V" with a
// comma is quoted as '0,3,'. A label without digits or separators is quoted as an empty number.
INSTANTIATE_TEST_SUITE_P(
    Labels, LegendTextOfBadLabel,
    testing::Values(BadLabelCase{"Volt", '.', "'' is not a valid floating point value"},
                    BadLabelCase{"", '.', "'' is not a valid floating point value"},
                    BadLabelCase{"1.2.3V", '.', "'1.2.3' is not a valid floating point value"},
                    BadLabelCase{"0.3,V", ',', "'0,3,' is not a valid floating point value"},
                    BadLabelCase{".V", '.', "'.' is not a valid floating point value"}));

TEST(LegendTextTest, ANumberBeyondTheDoubleRangeIsAnError) {
  // 400 nines are far above the largest double, about 1.8E308; the result must be an error, not an
  // infinite value.
  const QString label = QString(400, u'9') + u'V';
  EXPECT_FALSE(PerDivisionText(label, '.').Ok());
}

}  // namespace
