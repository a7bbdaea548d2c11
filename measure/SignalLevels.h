#pragma once

#include <optional>

#include "measure/BufferFrames.h"
#include "measure/ReadoutUnit.h"

namespace measure {

// The levels of one channel over a whole buffer, in the readout's unit. The values that need a
// non-zero level (crest factor, the decibels) are empty for silence.
struct SignalLevels {
  double Dc = 0.0;             // the signed mean
  double MeanRectified = 0.0;  // the mean of the magnitudes: the panel's AC reading, untruncated
  double Rms = 0.0;            // true RMS of the whole signal
  double AcRms = 0.0;          // true RMS of the signal less its mean
  double Min = 0.0;
  double Max = 0.0;
  double PeakToPeak = 0.0;
  std::optional<double> Crest;     // the larger magnitude of Min and Max over Rms
  std::optional<double> RmsDb;     // 20 lg Rms: dBV when calibrated, dB re 1 count when raw
  std::optional<double> PeakDbfs;  // the largest raw magnitude re full scale, 32768
};

SignalLevels MeasureLevels(BufferFrames frames, Channel channel, const ReadoutUnit& unit);
// The same, and the channel's samples in the readout's unit from the same pass; with a window
// (a buffer's worth of its samples) those samples through it in windowed as well, which spares
// a transform of one buffer a pass of its own.
SignalLevels MeasureLevels(BufferFrames frames, Channel channel, const ReadoutUnit& unit,
                           std::span<double, audio::FramesPerBuffer> samples,
                           const double* window = nullptr, double* windowed = nullptr);

}  // namespace measure
