#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

// Measurements on one channel of interleaved 16-bit frames, from frame first on.

// The amplitude of the component at frequency, by a least-squares fit of a sine and a cosine;
// exact for a whole number of periods, close enough for many.
inline double SineAmplitude(const std::vector<int16_t>& frames, unsigned channels, unsigned channel,
                            size_t first, double frequency, double rate) {
  double sinSum = 0, cosSum = 0, sinSin = 0, cosCos = 0, sinCos = 0;
  for (size_t i = first; i < frames.size() / channels; ++i) {
    const double angle = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
    const double s = std::sin(angle), c = std::cos(angle);
    const double x = frames[i * channels + channel];
    sinSum += x * s;
    cosSum += x * c;
    sinSin += s * s;
    cosCos += c * c;
    sinCos += s * c;
  }
  const double det = sinSin * cosCos - sinCos * sinCos;
  const double a = (sinSum * cosCos - cosSum * sinCos) / det;
  const double b = (cosSum * sinSin - sinSum * sinCos) / det;
  return std::hypot(a, b);
}

// The peak a sine of the same power would have: whatever the channel holds, aliases included.
inline double RmsPeak(const std::vector<int16_t>& frames, unsigned channels, unsigned channel,
                      size_t first) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = first; i < frames.size() / channels; ++i, ++count) {
    const double x = frames[i * channels + channel];
    sum += x * x;
  }
  return std::sqrt(2 * sum / static_cast<double>(count));
}

// Interleaved stereo frames of two sines, of the given frequencies and amplitude.
inline std::vector<int16_t> TwoSines(double left, double right, double amplitude, double rate,
                                     size_t frameCount) {
  std::vector<int16_t> frames(2 * frameCount);
  for (size_t i = 0; i < frameCount; ++i) {
    const double t = static_cast<double>(i) / rate;
    frames[2 * i] =
        static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * left * t)));
    frames[2 * i + 1] =
        static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * right * t)));
  }
  return frames;
}
