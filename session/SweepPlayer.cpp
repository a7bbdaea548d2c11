#include "session/SweepPlayer.h"

#include <algorithm>

namespace session {

using audio::OutputSettings;
using audio::OutputWave;

SweepPlayer::SweepPlayer(const SweepPlan& plan, uint32_t sampleRate, double levelDbfs)
    : plan_(plan),
      rate_(sampleRate),
      steps_(SweepFrequencies(plan.F1, plan.F2, plan.PointsPerDecade)),
      synth_(sampleRate, {}) {
  OutputSettings settings;
  settings.A = {true, OutputWave::Sine, steps_.empty() ? 0.0 : steps_.front(), levelDbfs};
  settings.B = settings.A;
  synth_.Set(settings);
  if (!steps_.empty()) synth_.Start();
}

void SweepPlayer::Render(std::span<int16_t> frames) {
  while (!frames.empty()) {
    // Up to the end of the step being played, or all of it once the sweep is over.
    std::size_t count = frames.size() / 2;
    if (step_ < steps_.size()) {
      const int64_t end = SweepStepFrames(plan_, step_, rate_).End;
      count = std::min(count, static_cast<std::size_t>(end - frame_));
    }
    synth_.Render(frames.first(2 * count));
    frames = frames.subspan(2 * count);
    frame_ += static_cast<int64_t>(count);
    if (step_ < steps_.size() && frame_ == SweepStepFrames(plan_, step_, rate_).End) {
      if (++step_ < steps_.size()) {
        OutputSettings settings = synth_.Settings();
        settings.A.FrequencyHz = settings.B.FrequencyHz = steps_[step_];
        synth_.Set(settings);
      } else {
        synth_.Stop();
      }
    }
  }
}

}  // namespace session
