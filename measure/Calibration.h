#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace measure {

// The calibration of the input as the settings file gives it, read by every buffer pass and by
// the graticule legend.
struct RangeFactors {
  double Left = 1.0;   // channel A
  double Right = 1.0;  // channel B
};

struct Calibration {
  int32_t ZeroLeft = 0;
  int32_t ZeroRight = 0;
  uint16_t MaxLevel = 16000;
  double MaxVoltage = 0.1;
  double VoltsPerCount = 0.1 / 16000;
  // Indexed by range number 1..4 (the range buttons' tags); entry 0 is unused.
  std::array<RangeFactors, 5> RangeTable{};
  // Range button labels per range number 1..4, channel A and channel B.
  std::array<std::string, 5> LabelL{"", "0.3V", "3V", "30V", "3A"};
  std::array<std::string, 5> LabelR{"", "0.3V", "3V", "30V", "3A"};

  // Every factor of ranges 1..4 differs from 0.
  bool IsCalibrated() const {
    for (int range = 1; range <= 4; ++range) {
      if (RangeTable[range].Left == 0.0 || RangeTable[range].Right == 0.0) return false;
    }
    return true;
  }
};

}  // namespace measure
