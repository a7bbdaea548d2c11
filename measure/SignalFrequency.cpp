#include "measure/SignalFrequency.h"

#include <algorithm>
#include <cmath>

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
  // The samples are whole counts: "at or above the mean" is "at or above its ceiling", and
  // "at or below the re-arming level" is "at or below its floor".
  const auto level = static_cast<int32_t>(std::ceil(mean));
  const auto rearm = static_cast<int32_t>(std::floor(mean - (highest - lowest) / 20.0));

  double first = 0.0;
  double last = 0.0;
  int32_t crossings = 0;
  bool armed = false;
  int32_t previous = Sample(frames, 0, channel);
  for (int32_t frame = 1; frame < capture::FramesPerBuffer; ++frame) {
    const int32_t sample = Sample(frames, frame, channel);
    armed = armed || previous <= rearm;
    if (armed && previous < level && sample >= level) {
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
