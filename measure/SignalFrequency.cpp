#include "measure/SignalFrequency.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::optional<double> CrossingFitFrequency(std::span<const double> samples, uint32_t sampleRate,
                                           double approximateHz) {
  if (samples.size() < 2 || !(approximateHz > 0.0)) return std::nullopt;
  double sum = 0.0;
  double lowest = samples[0];
  double highest = samples[0];
  for (const double sample : samples) {
    sum += sample;
    lowest = std::min(lowest, sample);
    highest = std::max(highest, sample);
  }
  const double mean = sum / static_cast<double>(samples.size());
  const double rearm = mean - (highest - lowest) / 20.0;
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
  for (;;) {
    // Two tight searches in turn: for the sample at or below the re-arming level, then for the
    // rise through the mean that it arms.
    while (frame < size && samples[frame - 1] > rearm) ++frame;
    while (frame < size && !(samples[frame - 1] < mean && samples[frame] >= mean)) ++frame;
    if (frame >= size) break;
    // The sine through both samples rises through the mean theta after its zero phase:
    // a = A sin(theta - omega), b = A sin(theta), so tan(theta) = b sin(omega) / (b cos(omega) - a).
    const double a = samples[frame - 1] - mean;
    const double b = samples[frame] - mean;
    const double theta = std::clamp(std::atan2(b * sinOmega, b * cosOmega - a), 0.0, omega);
    const double crossing = static_cast<double>(frame) - theta / omega;
    if (lastNumber < 0) first = crossing;
    const double time = crossing - first;
    const auto number = static_cast<int64_t>(std::llround(time * cyclesPerFrame));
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

double RefinedSpectralFrequency(SpectrumTransform& transform, int32_t strongestBin,
                                uint32_t sampleRate) {
  const int32_t last = transform.Bins() - 1;
  const auto magnitude = [&](int32_t bin) {
    return std::abs(transform.Windowed(SpectrumWindow::Hann, true, std::clamp(bin, 0, last)));
  };
  int32_t peak = std::clamp(strongestBin, 1, last - 1);
  for (const int32_t beside : {strongestBin - 1, strongestBin + 1}) {
    if (beside >= 1 && beside <= last - 1 && magnitude(beside) > magnitude(peak)) peak = beside;
  }
  const double left = magnitude(peak - 1);
  const double right = magnitude(peak + 1);
  const double centre = magnitude(peak);
  if (!(centre > 0.0)) return BinHertz(peak, sampleRate, transform.Points());
  // For Hann, a sine delta bins from the peak towards its stronger neighbour gives the ratio
  // alpha = (1 + delta) / (2 - delta) of that neighbour to the peak.
  const double alpha = std::max(left, right) / centre;
  const double delta = std::clamp((2 * alpha - 1) / (alpha + 1), 0.0, 0.5);
  const double bin = peak + (right >= left ? delta : -delta);
  return BinHertz(bin, sampleRate, transform.Points());
}
