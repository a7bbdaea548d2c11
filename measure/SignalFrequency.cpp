#include "measure/SignalFrequency.h"

#include <algorithm>

std::optional<double> MeanCrossingFrequency(BufferFrames frames, Channel channel,
                                            uint32_t sampleRate) {
  int64_t sum = 0;
  int16_t lowest = Sample(frames, 0, channel);
  int16_t highest = lowest;
  for (int32_t frame = 0; frame < capture::FramesPerBuffer; ++frame) {
    const int16_t sample = Sample(frames, frame, channel);
    sum += sample;
    lowest = std::min(lowest, sample);
    highest = std::max(highest, sample);
  }
  const double mean = static_cast<double>(sum) / capture::FramesPerBuffer;
  const double rearm = mean - (highest - lowest) / 20.0;

  double first = 0.0;
  double last = 0.0;
  int32_t crossings = 0;
  bool armed = false;
  double previous = Sample(frames, 0, channel);
  for (int32_t frame = 1; frame < capture::FramesPerBuffer; ++frame) {
    const double sample = Sample(frames, frame, channel);
    if (previous <= rearm) armed = true;
    if (armed && previous < mean && sample >= mean) {
      const double at = frame - 1 + (mean - previous) / (sample - previous);
      if (crossings++ == 0) first = at;
      last = at;
      armed = false;
    }
    previous = sample;
  }
  if (crossings < 2) return std::nullopt;
  return sampleRate * (crossings - 1) / (last - first);
}
