/*
 * Turns the samples of a known applied voltage into a new calibration. Add gathers running sums
 * buffer by buffer, the means and the RMS are worked out from them on demand, and Calibrate
 * divides the applied volts by the measured counts to get volts per count. That figure is stored
 * as a range factor on top of the shared pair MaxVoltage / MaxLevel, so moving the pair on range 1
 * means rescaling the factors too. Calibrate works on a copy, and a refusal returns a text and no
 * calibration.
 */
#include "measure/InputCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace measure {

namespace {

// The range indexes the table directly, so callers must pass one that the table holds; Calibrate
// refuses anything outside 1..4 before it gets here.
double& FactorOf(Calibration& calibration, Channel channel, int32_t range) {
  RangeFactors& factors = calibration.RangeTable[static_cast<std::size_t>(range)];
  return channel == Channel::A ? factors.Left : factors.Right;
}

double FactorOf(const Calibration& calibration, Channel channel, int32_t range) {
  const RangeFactors& factors = calibration.RangeTable[static_cast<std::size_t>(range)];
  return channel == Channel::A ? factors.Left : factors.Right;
}

std::string Counts(double counts) { return std::to_string(std::lround(counts)) + " counts"; }

}  // namespace

void CalibrationReading::Add(BufferFrames frames, Channel channel, int32_t zero) {
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    const int16_t sample = Sample(frames, frame, channel);
    sum_ += sample;
    sumOfSquares_ += double(sample) * sample;
    sumOfMagnitudes_ += std::abs(double(sample) - zero);
    // Both -32768 and -32767 count as the lower end, which makes the test symmetric. The flag
    // stays set until Clear.
    clipped_ |= sample >= 32767 || sample <= -32767;
  }
  frames_ += audio::FramesPerBuffer;
}

double CalibrationReading::Mean() const { return frames_ == 0 ? 0.0 : sum_ / double(frames_); }

double CalibrationReading::MeanRectified() const {
  return frames_ == 0 ? 0.0 : sumOfMagnitudes_ / double(frames_);
}

double CalibrationReading::AcRms() const {
  if (frames_ == 0) return 0.0;
  const double mean = Mean();
  // For a steady input the two terms are nearly equal and rounding can leave a tiny negative
  // difference, whose square root would be NaN; hence the floor at 0.
  return std::sqrt(std::max(0.0, sumOfSquares_ / double(frames_) - mean * mean));
}

double VoltsPerCountOf(const Calibration& calibration, Channel channel, int32_t range) {
  return FactorOf(calibration, channel, range) * calibration.MaxVoltage / calibration.MaxLevel;
}

std::optional<double> LabelNumber(std::string_view label) {
  std::string number;
  for (const char c : label) {
    // Everything but digits and marks is dropped, so "0,3 V" becomes "0.3".
    if ((c >= '0' && c <= '9') || c == '.' || c == ',') number += c == ',' ? '.' : c;
  }
  if (number.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  // strtod must use up the whole text: "1.2.3" stops at the second mark and gives nothing, as does
  // a zero.
  if (end != number.c_str() + number.size() || !(value > 0.0)) return std::nullopt;
  return value;
}

CalibrationOutcome Calibrate(const Calibration& current, const CalibrationRequest& request,
                             const CalibrationReading& reading) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(request.Volts > 0.0) || !std::isfinite(request.Volts)) {
    return {std::nullopt, "Type the voltage applied, a number above 0."};
  }
  if (request.Range < 1 || request.Range > 4) return {std::nullopt, "Choose a range."};
  if (reading.Frames() == 0) return {std::nullopt, "No reading yet: start the capture."};
  if (reading.Clipped()) {
    return {std::nullopt,
            "The input clips: lower the voltage or the input's level, then calibrate."};
  }
  const int32_t zero = request.Which == Channel::A ? current.ZeroLeft : current.ZeroRight;
  // The AC level has its mean removed already, so the zero offset matters to DC alone.
  const double counts =
      request.Kind == Coupling::Ac ? reading.AcRms() : reading.Mean() - double(zero);
  // The magnitude is tested first, so that a strong negative DC reading gets the message about
  // polarity below. It also keeps the division by counts away from zero.
  if (std::abs(counts) < MinimumCalibrationCounts) {
    return {std::nullopt, "The reading is too small to calibrate from (" + Counts(counts) +
                              "; at least " + Counts(MinimumCalibrationCounts) +
                              "): apply a larger voltage."};
  }
  if (counts < 0.0) {
    return {std::nullopt, "The reading is negative (" + Counts(counts) +
                              "): the voltage is applied the other way round."};
  }
  const double wanted = request.Volts / counts;  // volts per count

  Calibration after = current;
  if (request.Range != 1) {
    // The inverse of VoltsPerCountOf: with 0.3 V over 30000 counts and 2 V read as 10000 counts,
    // wanted is 0.0002 and the factor 20.
    FactorOf(after, request.Which, request.Range) = wanted * current.MaxLevel / current.MaxVoltage;
    after.VoltsPerCount = after.MaxVoltage / after.MaxLevel;
    return {after, {}};
  }
  const std::array<std::string, 5>& labels =
      request.Which == Channel::A ? current.LabelL : current.LabelR;
  after.MaxVoltage = LabelNumber(labels[1]).value_or(current.MaxVoltage);
  // For a 0.3 V label and 0.2 V read as 16000 counts, wanted is 0.0000125 and the level 24000.
  double level = std::round(after.MaxVoltage / wanted);
  if (level > 65535.0 || level < 1.0) {
    // Too sensitive or too coarse an input for the label's volts: the largest (or smallest)
    // full scale that the settings can hold, and the volts it stands for.
    level = std::clamp(level, 1.0, 65535.0);
    after.MaxVoltage = level * wanted;
  }
  after.MaxLevel = static_cast<uint16_t>(level);
  after.VoltsPerCount = after.MaxVoltage / after.MaxLevel;
  // Every other range and channel keeps its volts per count under the new full scale.
  const double rescale = (current.MaxVoltage / current.MaxLevel) / after.VoltsPerCount;
  // Factor times full scale must stay the same, so each factor takes the ratio of the old volts
  // per count to the new.
  for (int32_t range = 1; range <= 4; ++range) {
    for (const Channel channel : {Channel::A, Channel::B}) {
      FactorOf(after, channel, range) = FactorOf(after, channel, range) * rescale;
    }
  }
  // Set after the loop, which would otherwise rescale it. It is near 1 and makes up for rounding
  // the level to a whole count.
  FactorOf(after, request.Which, 1) = wanted / after.VoltsPerCount;
  return {after, {}};
}

}  // namespace measure
