/*
 * Checks the text and level conversions behind the displayed figures: numbers with and without an
 * SI prefix, decibels against several references, and the limits and weighting of the measurement
 * band. These are plain calls without a buffer or shared state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "measure/LevelUnits.h"
#include "measure/MeasurementBand.h"
#include "measure/SiText.h"

namespace {

// Shown carries a true minus sign (U+2212) and a prefix; Copied has an ASCII hyphen and the
// unscaled number. The prefix has to be chosen after rounding: 999.96 to four digits is 1000,
// hence 1.000 kHz and not 1000 Hz.
TEST(SiText, PlainDecimalsWithAPrefixAndTheirSpreadsheetNumber) {
  struct Case {
    double Value;
    int Significant;
    const char* Unit;
    bool Prefix;
    const char* Shown;
    const char* Copied;
  };
  const Case cases[] = {
      {-62.4e-6, 3, "V", true, "\u221262.4 \u00B5V", "-0.0000624"},
      {6.3e-05, 4, "V", true, "63.00 \u00B5V", "0.00006300"},
      {1.23456, 5, "V", true, "1.2346 V", "1.2346"},
      {999.96, 4, "Hz", true, "1.000 kHz", "1000"},
      {21998.5, 6, "Hz", true, "21.9985 kHz", "21998.5"},
      {0.0, 4, "V", true, "0.000 V", "0.000"},
      {-1e-9, 2, "V", true, "\u22121.0 nV", "-0.0000000010"},
      {0.00124, 3, "%", false, "0.00124 %", "0.00124"},
      {-98.06, 3, "dB", false, "\u221298.1 dB", "-98.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(measure::SiText(c.Value, c.Significant, c.Unit, '.', c.Prefix), c.Shown) << c.Value;
    EXPECT_EQ(measure::PlainNumberText(c.Value, c.Significant, '.'), c.Copied) << c.Value;
  }
  // Whole digits are kept beyond the two asked for, so this is 500 and not 0,50 mV. The prefix is
  // on by default.
  EXPECT_EQ(measure::SiText(-0.5e-3, 2, "V", ','), "\u2212500 \u00B5V");
  EXPECT_EQ(measure::SiText(1.5e-3, 2, "V", ','), "1,5 mV");
  EXPECT_EQ(measure::PlainNumberText(-1.5, 2, ','), "-1,5");
  // A figure without a finite value gives an empty text, not "nan" or "inf".
  for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(measure::SiText(bad, 3, "V", '.'), "");
    EXPECT_EQ(measure::PlainNumberText(bad, 3, '.'), "");
  }
}

TEST(LevelUnits, EachReferenceAndEmptyWithoutALevel) {
  EXPECT_DOUBLE_EQ(*measure::DbV(1.0), 0.0);
  // 0 dBu is the square root of 0.6 V, so 1 V reads 2.2185 dB above it.
  EXPECT_NEAR(*measure::DbU(0.7745967), 0.0, 1e-6);
  EXPECT_NEAR(*measure::DbU(1.0), 2.2185, 1e-4);
  EXPECT_NEAR(*measure::DbFs(32768.0 / std::sqrt(2.0)), 0.0, 1e-12);  // a full-scale sine
  EXPECT_NEAR(*measure::DbR(0.5, 1.0), -6.0206, 1e-4);
  // A logarithm needs a positive ratio, so a zero or negative level, or a zero reference, gives an
  // empty optional; test it before dereferencing.
  EXPECT_FALSE(measure::DbV(0.0));
  EXPECT_FALSE(measure::DbR(1.0, 0.0));
  EXPECT_FALSE(measure::DbFs(-1.0));
  // White noise of 1 V^2 per Hz reads 1 V^2/Hz whatever the window spreads a bin over.
  EXPECT_NEAR(measure::PowerPerHertz(
                  measure::NoiseBandwidthBins(measure::SpectrumWindow::Hann) * 44100.0 / 4096,
                  measure::SpectrumWindow::Hann, 44100, 4096),
              1.0, 1e-12);
}

TEST(MeasurementBand, ClippedToTheRateAndTheAWeightingCurve) {
  EXPECT_DOUBLE_EQ(measure::BandOf(measure::Bandwidth::Audio20k, 44100).HighHz, 20000.0);
  EXPECT_DOUBLE_EQ(measure::BandOf(measure::Bandwidth::Audio22k, 44100).HighHz, 22000.0);
  // Half the rate wins when it is lower than the nominal edge: 8000 here, while at 44100 the limit
  // of 22050 leaves 22000 alone.
  EXPECT_DOUBLE_EQ(measure::BandOf(measure::Bandwidth::Audio22k, 16000).HighHz, 8000.0);
  EXPECT_DOUBLE_EQ(measure::BandOf(measure::Bandwidth::Full, 2000).LowHz, 0.0);
  // IEC 61672's table: -19.1 dB at 100 Hz, +1.2 dB at 3.15 kHz, -9.3 dB at 20 kHz.
  EXPECT_NEAR(10 * std::log10(measure::AWeightingPowerGain(100)), -19.1, 0.05);
  // The gain applies to power, hence 10 x log10 and not 20. The tolerance of 0.05 dB is half the
  // table's last digit.
  EXPECT_NEAR(10 * std::log10(measure::AWeightingPowerGain(3150)), 1.2, 0.05);
  EXPECT_NEAR(10 * std::log10(measure::AWeightingPowerGain(20000)), -9.3, 0.05);
  EXPECT_DOUBLE_EQ(measure::AWeightingPowerGain(1000), 1.0);
}

}  // namespace
