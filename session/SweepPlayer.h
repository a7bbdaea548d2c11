#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "audio/OutputSignal.h"
#include "measure/StepResponse.h"

namespace session {

// A stepped-sine sweep as the response measurement plays it: both channels the same sine at
// the level, from the first frame on (faded in), each step at its frequency for its frames of
// the plan without a break in the phase, faded out after the last step. Its frames, taken from
// the first rendered on, are what the sweep's recording holds from its start.
class SweepPlayer {
 public:
  SweepPlayer(const SweepPlan& plan, uint32_t sampleRate, double levelDbfs);

  void Render(std::span<int16_t> frames);
  // Every step has been played and faded out.
  bool Finished() const { return step_ >= steps_.size() && synth_.Silent(); }
  std::size_t Steps() const { return steps_.size(); }

 private:
  SweepPlan plan_;
  uint32_t rate_;
  std::vector<double> steps_;
  audio::OutputSynth synth_;
  std::size_t step_ = 0;  // the step being played
  int64_t frame_ = 0;     // frames rendered so far
};

}  // namespace session
