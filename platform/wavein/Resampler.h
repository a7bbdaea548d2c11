#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavein {

// Converts interleaved 16-bit frames from one sample rate to another by the rational factor
// outRate / inRate: a polyphase windowed-sinc (Kaiser) low-pass filter that passes up to
// PassbandEdge of the lower Nyquist frequency, reaches StopbandDb of attenuation at that
// Nyquist frequency, and so keeps anything the slower side cannot carry from folding back into
// the signal. An integer decimation (48000 to 2000) is the case of one phase. The filter
// history and the output phase run on across calls, so a stream cut into pieces of any size
// converts as one.
class Resampler {
 public:
  static constexpr double PassbandEdge = 0.8;
  static constexpr double StopbandDb = 80.0;

  // Both rates above 0, channels at least 1.
  Resampler(uint32_t inRate, uint32_t outRate, unsigned channels);

  // Appends to out the frames that frameCount more input frames complete.
  void Process(const int16_t* frames, size_t frameCount, std::vector<int16_t>& out);

 private:
  // One output frame from the history, with the filter phase given.
  void Emit(uint32_t phase, std::vector<int16_t>& out) const;

  unsigned channels_;
  uint32_t up_;                       // interpolation factor L
  uint32_t down_;                     // decimation factor M
  size_t taps_;                       // coefficients of one phase
  std::vector<double> coefficients_;  // phase after phase, taps_ each
  // Per channel the last taps_ input samples, newest first, stored twice over so that the
  // window is always contiguous: history_[c][newest_ .. newest_ + taps_).
  std::vector<std::vector<double>> history_;
  size_t newest_ = 0;
  uint32_t phase_ = 0;  // position of the next output, in steps of 1 / up_ input frames
};

}  // namespace wavein
