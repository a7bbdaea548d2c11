#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "measure/BufferFrames.h"
#include "measure/Calibration.h"

namespace measure {

// Calibrating the input from a known voltage: what the channel read over a few buffers, and the
// calibration that makes that reading the voltage applied.

// What a channel read, in counts, over the buffers taken since the reading began.
class CalibrationReading {
 public:
  // zero: the channel's zero offset, from which the magnitudes are measured.
  void Add(BufferFrames frames, Channel channel, int32_t zero = 0);
  void Clear() { *this = CalibrationReading(); }

  int64_t Frames() const { return frames_; }
  double Mean() const;    // the signed mean: the DC level
  double AcRms() const;   // the RMS of the signal less its mean: the AC level, at any frequency
  double MeanRectified() const;  // the mean of the magnitudes from the zero: the panel's AC
  bool Clipped() const { return clipped_; }  // a sample reached the end of the 16-bit range

 private:
  int64_t frames_ = 0;
  double sum_ = 0.0;
  double sumOfSquares_ = 0.0;
  double sumOfMagnitudes_ = 0.0;
  bool clipped_ = false;
};

enum class Coupling { Ac, Dc };

struct CalibrationRequest {
  Channel Which = Channel::A;
  int32_t Range = 1;       // 1..4
  Coupling Kind = Coupling::Ac;
  double Volts = 0.0;      // the voltage applied: its RMS for AC, its value for DC
};

struct CalibrationOutcome {
  std::optional<Calibration> Cal;  // the new calibration, or nothing when refused
  std::string Refusal;             // why, in the user's words
};

// The smallest level that calibrates: below it a count's rounding and the card's noise are a
// large part of the reading.
inline constexpr double MinimumCalibrationCounts = 100.0;

// The calibration under which the reading is the voltage applied. The zero offset of the channel
// is taken from the calibration given (a DC reading is measured from it). On range 1 the
// full-scale pair follows the range's label, so that the scope's divisions, which are half of
// MaxVoltage, show the volts the legend gives: MaxVoltage becomes the number in the label and
// MaxLevel the counts that stand for it, and every other range and channel keeps the volts per
// count it had. On another range only that range's factor changes.
CalibrationOutcome Calibrate(const Calibration& current, const CalibrationRequest& request,
                             const CalibrationReading& reading);

// The volts per count of a channel on a range under a calibration.
double VoltsPerCountOf(const Calibration& calibration, Channel channel, int32_t range);

// The number written in a range label ("0.3V", "0,3 V"), either mark taken as the decimal mark;
// nothing when it holds none.
std::optional<double> LabelNumber(std::string_view label);

}  // namespace measure
