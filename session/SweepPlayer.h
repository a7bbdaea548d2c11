#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "audio/OutputSignal.h"
#include "measure/LevelSweep.h"
#include "measure/StepResponse.h"

namespace session {

// What one step of a sweep plays on both channels: a sine at a frequency and a level.
struct SweepTone {
  double FrequencyHz = 0.0;
  double LevelDbfs = 0.0;
};

// The tones of a frequency sweep at one level, and of a level sweep at one frequency.
std::vector<SweepTone> SweepTones(const measure::SweepPlan& plan, double levelDbfs);
std::vector<SweepTone> SweepTones(const measure::LevelSweepPlan& plan);

// A stepped sweep as the response measurement plays it: both channels the same sine, from the
// first frame on (faded in), each step's tone for its frames of the plan without a break in the
// phase (a change of level ramps as the generator's do), faded out after the last step. Its
// frames, taken from the first rendered on, are what the sweep's recording holds from its start.
class SweepPlayer {
 public:
  SweepPlayer(const measure::SweepPlan& plan, uint32_t sampleRate, double levelDbfs);
  SweepPlayer(const measure::LevelSweepPlan& plan, uint32_t sampleRate);

  void Render(std::span<int16_t> frames);
  // Every step has been played and faded out.
  bool Finished() const { return step_ >= tones_.size() && synth_.Silent(); }
  std::size_t Steps() const { return tones_.size(); }

 private:
  SweepPlayer(std::vector<SweepTone> tones, const measure::SweepPlan& timing, uint32_t sampleRate);
  void Play(const SweepTone& tone);

  measure::SweepPlan timing_;  // of the steps: their length
  uint32_t rate_;
  std::vector<SweepTone> tones_;
  audio::OutputSynth synth_;
  std::size_t step_ = 0;  // the step being played
  int64_t frame_ = 0;     // frames rendered so far
};

}  // namespace session
