#include "measure/SignalFrequency.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace measure {

namespace {

// The first index from `from` on whose sample passes the test, else the end: four samples
// tested at a time without a branch between them, which the compiler makes one vector
// comparison.
template <typename Test>
int64_t FirstWhere(const double* samples, int64_t from, int64_t end, Test test) {
  int64_t at = from;
  for (; at + 4 <= end; at += 4) {
    if (test(samples[at]) | test(samples[at + 1]) | test(samples[at + 2]) | test(samples[at + 3])) {
      break;
    }
  }
  for (; at < end && !test(samples[at]); ++at) {
  }
  return at;
}

}  // namespace

std::optional<double> CrossingFitFrequency(std::span<const double> samples, uint32_t sampleRate,
                                           double approximateHz, double mean, double peakToPeak,
                                           bool byCount) {
  // A flat signal crosses nothing; any other's re-arming level lies below its mean.
  if (samples.size() < 2 || !(approximateHz > 0.0) || !(peakToPeak > 0.0)) return std::nullopt;
  const double rearm = mean - peakToPeak / 20.0;
  const double cyclesPerFrame = approximateHz / sampleRate;
  const double omega = 2 * std::numbers::pi * std::min(cyclesPerFrame, 0.5);
  const double cosOmega = std::cos(omega);
  const double sinOmega = std::sin(omega);

  // The least-squares line through (number, time), both counted from the first crossing.
  double first = 0.0;
  int64_t lastNumber = -1;
  double n = 0.0, sumNumbers = 0.0, sumTimes = 0.0, sumSquares = 0.0, sumProducts = 0.0;
  const auto size = static_cast<int64_t>(samples.size());
  int64_t frame = 1;
  const double* s = samples.data();
  for (;;) {
    // Two searches in turn: for the sample at or below the re-arming level, then for the rise
    // through the mean that it arms (the first sample at or above the mean after it, whose
    // sample before lies below the mean).
    frame = FirstWhere(s, frame - 1, size, [rearm](double x) { return x <= rearm; }) + 1;
    frame = FirstWhere(s, frame, size, [mean](double x) { return x >= mean; });
    if (frame >= size) break;
    // The sine through both samples rises through the mean theta after its zero phase:
    // a = A sin(theta - omega), b = A sin(theta), so tan(theta) = b sin(omega) / (b cos(omega) - a).
    const double a = samples[frame - 1] - mean;
    const double b = samples[frame] - mean;
    const double theta = std::clamp(std::atan2(b * sinOmega, b * cosOmega - a), 0.0, omega);
    const double crossing = static_cast<double>(frame) - theta / omega;
    if (lastNumber < 0) first = crossing;
    const double time = crossing - first;
    // time is not negative: the truncation of its half-up is its rounding.
    const auto number =
        byCount ? lastNumber + 1 : static_cast<int64_t>(time * cyclesPerFrame + 0.5);
    if (number > lastNumber) {
      lastNumber = number;
      const auto m = static_cast<double>(number);
      n += 1;
      sumNumbers += m;
      sumTimes += time;
      sumSquares += m * m;
      sumProducts += m * time;
    }
    ++frame;
  }
  const double spread = n * sumSquares - sumNumbers * sumNumbers;
  if (lastNumber < 1 || !(spread > 0.0)) return std::nullopt;
  const double period = (n * sumProducts - sumNumbers * sumTimes) / spread;
  if (!(period > 0.0)) return std::nullopt;
  return sampleRate / period;
}

double RefinedSpectralFrequency(const PowerSpectrum& power, int32_t strongestBin,
                                uint32_t sampleRate, int32_t points) {
  const auto last = static_cast<int32_t>(power.size()) - 1;
  const int32_t peak = std::clamp(strongestBin, 1, last - 1);
  const auto logOf = [&](int32_t bin) {
    return std::log(std::max(power[static_cast<std::size_t>(bin)], 1e-300));
  };
  const double left = logOf(peak - 1);
  const double centre = logOf(peak);
  const double right = logOf(peak + 1);
  const double curvature = left - 2 * centre + right;
  const double offset = curvature < 0.0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
  return BinHertz(peak + offset, sampleRate, points);
}

}  // namespace measure
