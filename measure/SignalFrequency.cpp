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
  // Two tight searches in turn, each with one test a frame: for the sample at or below the
  // re-arming level, then for the rise through the level that it arms.
  const auto at = [&](int32_t frame) -> int32_t { return Sample(frames, frame, channel); };
  int32_t frame = 1;
  for (;;) {
    while (frame < capture::FramesPerBuffer && at(frame - 1) > rearm) ++frame;
    while (frame < capture::FramesPerBuffer && !(at(frame - 1) < level && at(frame) >= level)) {
      ++frame;
    }
    if (frame >= capture::FramesPerBuffer) break;
    const int32_t previous = at(frame - 1);
    const double crossing = frame - 1 + (mean - previous) / (at(frame) - previous);
    if (crossings++ == 0) first = crossing;
    last = crossing;
    ++frame;
  }
  if (crossings < 2) return std::nullopt;
  return sampleRate * (crossings - 1) / (last - first);
}
