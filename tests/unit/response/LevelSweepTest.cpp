// The level sweep's plan and figures: its steps, where the distortion rises past a ratio, and
// its table.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "measure/LevelSweep.h"
#include "measure/ResponseCsv.h"

namespace {

TEST(SweepLevels, FromTheFirstLevelInStepsUpToTheLastWhenItFallsOnOne) {
  EXPECT_EQ(measure::SweepLevels(-40, 0, 10), (std::vector<double>{-40, -30, -20, -10, 0}));
  EXPECT_EQ(measure::SweepLevels(-10, -5, 3), (std::vector<double>{-10, -7}));
  EXPECT_EQ(measure::SweepLevels(-0.3, 0, 0.1).size(), 4u);  // 0 counts, whatever the rounding
  EXPECT_TRUE(measure::SweepLevels(0, -10, 1).empty());
  EXPECT_TRUE(measure::SweepLevels(-10, 0, 0).empty());
}

TEST(DistortionLevel, TheFirstRiseAboveTheNoisesShare) {
  const double levels[] = {-60, -50, -40, -30, -20, -10};
  std::vector<measure::ResponsePoint> points(6);
  const std::optional<double> thdn[] = {0.05, 0.008, std::nullopt, 0.001, 0.001, 0.1};
  for (std::size_t i = 0; i < points.size(); ++i) points[i].ThdnB = thdn[i];
  // Past the noisy first step, from 0.1 % at -20 dBFS to 10 % at -10: 1 % halfway in log.
  EXPECT_NEAR(*measure::DistortionLevel(levels, points, 0.01), -15, 1e-9);
  EXPECT_FALSE(measure::DistortionLevel(levels, points, 0.2));
}

TEST(LevelSweepCsv, EachLineLedByItsLevel) {
  const double levels[] = {-20, -18.5};
  const measure::ResponsePoint points[] = {{1000, -0.01, 0.5, 0.0001, 0.0002},
                                           {1000, std::nullopt, std::nullopt, std::nullopt, 0.02}};
  EXPECT_EQ(measure::LevelSweepCsv(levels, points, '.'),
            "Level (dBFS);Frequency (Hz);Gain (dB);Phase (deg);THD (%);THD+N (%)\r\n"
            "-20.00;1000.00;-0.010;0.50;0.0100;0.0200\r\n"
            "-18.50;1000.00;;;;2.0000\r\n");
}

}  // namespace
