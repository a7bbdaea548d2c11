// Calibrating from a known voltage: the reading of a tone or a DC level, the calibration under
// which it reads the voltage applied, and what is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "measure/InputCalibration.h"
#include "tests/unit/measure/TestFrames.h"

namespace {

// One buffer of a tone that began `start` frames before it.
TestFrames Tone(measure::Channel channel, double amplitude, double hertz, double offset = 0.0,
                int64_t start = 0) {
  TestFrames frames;
  for (int32_t i = 0; i < audio::FramesPerBuffer; ++i) {
    const double t = double(start + i) / 44100;
    const double value = offset + amplitude * std::sin(2 * std::numbers::pi * hertz * t);
    frames.Set(channel, i, int16_t(std::lround(value)));
  }
  return frames;
}

measure::CalibrationReading ReadingOf(const TestFrames& frames, measure::Channel channel,
                                      int buffers = 2) {
  measure::CalibrationReading reading;
  for (int i = 0; i < buffers; ++i) reading.Add(frames.Frames(), channel);
  return reading;
}

TEST(InputCalibration, AToneOfAnyFrequencyReadsItsRmsLessItsOffset) {
  // Ten buffers in a row, about a second: the reading's span of a tone of 50 Hz or more.
  for (const double hertz : {50.0, 1000.0, 12345.0}) {
    SCOPED_TRACE(hertz);
    measure::CalibrationReading reading;
    for (int64_t k = 0; k < 10; ++k) {
      reading.Add(Tone(measure::Channel::B, 10000, hertz, 300, k * audio::FramesPerBuffer).Frames(),
                  measure::Channel::B);
    }
    EXPECT_NEAR(reading.AcRms(), 10000 / std::numbers::sqrt2, 10000 * 3e-3);
    EXPECT_NEAR(reading.Mean(), 300, 100);  // a part period of 50 Hz is left over
    EXPECT_FALSE(reading.Clipped());
  }
}

// On range 1 the full scale follows the label: MaxVoltage is its number, MaxLevel the counts
// that stand for it; the other ranges and channel B keep the volts per count they had.
TEST(InputCalibration, OnRange1TheFullScaleFollowsTheLabelAndTheRestKeepTheirVolts) {
  measure::Calibration before;  // 0.1 V for 16000 counts; factors 1
  before.RangeTable[2] = {10.0, 10.0};
  before.LabelL[1] = "0.3V";
  const measure::CalibrationReading reading =
      ReadingOf(Tone(measure::Channel::A, 10000, 1000), measure::Channel::A);
  const measure::CalibrationOutcome outcome =
      measure::Calibrate(before, {measure::Channel::A, 1, measure::Coupling::Ac, 0.25}, reading);
  ASSERT_TRUE(outcome.Cal) << outcome.Refusal;
  const measure::Calibration& after = *outcome.Cal;
  EXPECT_EQ(after.MaxVoltage, 0.3);
  EXPECT_EQ(after.MaxLevel, std::lround(0.3 / (0.25 / reading.AcRms())));
  EXPECT_DOUBLE_EQ(after.VoltsPerCount, after.MaxVoltage / after.MaxLevel);
  EXPECT_NEAR(reading.AcRms() * measure::VoltsPerCountOf(after, measure::Channel::A, 1), 0.25,
              1e-12);
  for (const auto& [channel, range] :
       {std::pair{measure::Channel::A, 2}, std::pair{measure::Channel::B, 1},
        std::pair{measure::Channel::B, 2}, std::pair{measure::Channel::B, 4}}) {
    EXPECT_NEAR(measure::VoltsPerCountOf(after, channel, range),
                measure::VoltsPerCountOf(before, channel, range), 1e-15);
  }
}

TEST(InputCalibration, OnAnotherRangeOnlyItsFactorChanges) {
  measure::Calibration before;
  before.ZeroRight = -40;
  TestFrames level;
  level.Fill(measure::Channel::B, 2460);
  const measure::CalibrationReading reading = ReadingOf(level, measure::Channel::B);
  const measure::CalibrationOutcome outcome =
      measure::Calibrate(before, {measure::Channel::B, 3, measure::Coupling::Dc, 12.5}, reading);
  ASSERT_TRUE(outcome.Cal) << outcome.Refusal;
  measure::Calibration expected = before;
  // The DC level is measured from the zero offset: 2500 counts stand for 12.5 V.
  expected.RangeTable[3].Right = 12.5 / 2500 * before.MaxLevel / before.MaxVoltage;
  EXPECT_EQ(outcome.Cal->MaxLevel, before.MaxLevel);
  EXPECT_EQ(outcome.Cal->MaxVoltage, before.MaxVoltage);
  EXPECT_DOUBLE_EQ(outcome.Cal->RangeTable[3].Right, expected.RangeTable[3].Right);
  EXPECT_EQ(outcome.Cal->RangeTable[3].Left, 1.0);
}

// A label without a number keeps MaxVoltage; an input too sensitive for the label's volts gets
// the largest full scale the settings hold.
TEST(InputCalibration, TheFullScaleStaysWithinWhatTheSettingsHold) {
  measure::Calibration before;
  before.LabelL[1] = "low";
  const measure::CalibrationReading reading =
      ReadingOf(Tone(measure::Channel::A, 8000, 1000), measure::Channel::A);
  const measure::CalibrationOutcome kept =
      measure::Calibrate(before, {measure::Channel::A, 1, measure::Coupling::Ac, 0.1}, reading);
  ASSERT_TRUE(kept.Cal);
  EXPECT_EQ(kept.Cal->MaxVoltage, 0.1);
  before.LabelL[1] = "30V";
  const measure::CalibrationOutcome large =
      measure::Calibrate(before, {measure::Channel::A, 1, measure::Coupling::Ac, 0.001}, reading);
  ASSERT_TRUE(large.Cal);
  EXPECT_EQ(large.Cal->MaxLevel, 65535);
  EXPECT_NEAR(reading.AcRms() * measure::VoltsPerCountOf(*large.Cal, measure::Channel::A, 1), 0.001,
              1e-12);
}

TEST(InputCalibration, RefusesWhatCannotCalibrate) {
  const measure::Calibration before;
  TestFrames clipped = Tone(measure::Channel::A, 8000, 1000);
  clipped.Set(measure::Channel::A, 100, 32767);
  TestFrames negative;
  negative.Fill(measure::Channel::A, -3000);
  struct Case {
    const char* name;
    measure::CalibrationReading reading;
    measure::CalibrationRequest request;
    const char* says;
  };
  const Case cases[] = {
      {"no voltage",
       ReadingOf(Tone(measure::Channel::A, 8000, 1000), measure::Channel::A),
       {measure::Channel::A, 1, measure::Coupling::Ac, 0.0},
       "Type the voltage"},
      {"no reading",
       measure::CalibrationReading(),
       {measure::Channel::A, 1, measure::Coupling::Ac, 1.0},
       "No reading"},
      {"clipped",
       ReadingOf(clipped, measure::Channel::A),
       {measure::Channel::A, 1, measure::Coupling::Ac, 1.0},
       "clips"},
      {"too small",
       ReadingOf(Tone(measure::Channel::A, 120, 1000), measure::Channel::A),
       {measure::Channel::A, 1, measure::Coupling::Ac, 1.0},
       "too small"},
      {"DC of an AC tone",
       ReadingOf(Tone(measure::Channel::A, 8000, 1000), measure::Channel::A),
       {measure::Channel::A, 1, measure::Coupling::Dc, 1.0},
       "too small"},
      {"DC the other way round",
       ReadingOf(negative, measure::Channel::A),
       {measure::Channel::A, 2, measure::Coupling::Dc, 1.0},
       "other way round"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const measure::CalibrationOutcome outcome = measure::Calibrate(before, c.request, c.reading);
    EXPECT_FALSE(outcome.Cal);
    EXPECT_NE(outcome.Refusal.find(c.says), std::string::npos) << outcome.Refusal;
  }
}

TEST(InputCalibration, LabelNumbers) {
  EXPECT_EQ(measure::LabelNumber("0.3V"), 0.3);
  EXPECT_EQ(measure::LabelNumber("0,3 V"), 0.3);
  EXPECT_EQ(measure::LabelNumber("30V"), 30.0);
  EXPECT_EQ(measure::LabelNumber("V"), std::nullopt);
  EXPECT_EQ(measure::LabelNumber("1.2.3"), std::nullopt);
}

}  // namespace
