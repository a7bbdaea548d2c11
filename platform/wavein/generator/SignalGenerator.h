#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wavein/generator/GeneratorConfig.h"

namespace wavein {

// The signal's value at a phase in [0, 1) of its period, before rounding. Every periodic wave
// starts its period at zero going up (the square at its top), as a sine does, so that all of
// them meet a rising-edge trigger at level zero at the same point.
double SignalValue(const ChannelSignal& signal, double phase);

// Two channels of test signal as interleaved 16-bit frames (A then B). The phase of each frame
// is computed from a frame counter, so it never drifts however long the generator runs, and the
// frames of several Fill calls are those one call would give. A whole frequency repeats its
// samples after a period of at most a second's frames: they are worked out once, in the order
// they come, and copied from there while frame times frequency stays an exact integer in a
// double.
class SignalGenerator {
 public:
  SignalGenerator(const GeneratorConfig& config, uint32_t sampleRate);

  // Writes frameCount frames (2 * frameCount samples), each value rounded to the nearest count
  // and clamped to the 16-bit range; a value that is not a number gives 0.
  void Fill(int16_t* interleavedFrames, size_t frameCount);

 private:
  struct Channel {
    ChannelSignal Signal;
    std::vector<int16_t> Period;  // the samples of one repeat, from frame 0 on; empty for a
                                  // frequency that is not whole
    size_t Position = 0;          // of frame_ in Period
    uint64_t ExactFrames = 0;     // the frames before the product loses whole numbers
  };

  Channel MakeChannel(const ChannelSignal& signal) const;
  void FillChannel(Channel& channel, int16_t* samples, size_t frameCount) const;
  int16_t Sample(const ChannelSignal& signal, uint64_t frame) const;

  double sampleRate_;
  Channel a_;
  Channel b_;
  uint64_t frame_ = 0;
};

}  // namespace wavein
