/*
 * Turns a sweep plan into a list of tones and plays them one after another into 16-bit buffers of
 * two samples a frame. Both public constructors build the list and delegate to the private one,
 * which starts the synth on the first tone. Render then cuts each buffer at the step ends, with
 * frame_ as the running position and step_ as the index into tones_.
 */
#include "session/SweepPlayer.h"

#include <algorithm>

namespace session {

using audio::OutputSettings;
using audio::OutputWave;

std::vector<SweepTone> SweepTones(const measure::SweepPlan& plan, double levelDbfs) {
  std::vector<SweepTone> tones;
  for (double hertz : measure::SweepFrequencies(plan.F1, plan.F2, plan.PointsPerDecade)) {
    tones.push_back({hertz, levelDbfs});
  }
  return tones;
}

std::vector<SweepTone> SweepTones(const measure::LevelSweepPlan& plan) {
  std::vector<SweepTone> tones;
  for (double level : measure::SweepLevels(plan.L1Dbfs, plan.L2Dbfs, plan.StepDb)) {
    tones.push_back({plan.FrequencyHz, level});
  }
  return tones;
}

SweepPlayer::SweepPlayer(const measure::SweepPlan& plan, uint32_t sampleRate, double levelDbfs)
    : SweepPlayer(SweepTones(plan, levelDbfs), plan, sampleRate) {}

SweepPlayer::SweepPlayer(const measure::LevelSweepPlan& plan, uint32_t sampleRate)
    : SweepPlayer(SweepTones(plan), plan.Timing(), sampleRate) {}

SweepPlayer::SweepPlayer(std::vector<SweepTone> tones, const measure::SweepPlan& timing,
                         uint32_t sampleRate)
    : timing_(timing), rate_(sampleRate), tones_(std::move(tones)), synth_(sampleRate, {}) {
  // An empty sweep leaves the synth unstarted, and step_ >= tones_.size() holds from the outset.
  if (tones_.empty()) return;
  Play(tones_.front());
  synth_.Start();
}

void SweepPlayer::Play(const SweepTone& tone) {
  OutputSettings settings;
  settings.A = {true, OutputWave::Sine, tone.FrequencyHz, tone.LevelDbfs};
  settings.B = settings.A;
  synth_.Set(settings);
}

void SweepPlayer::Render(std::span<int16_t> frames) {
  while (!frames.empty()) {
    // Up to the end of the step being played, or all of it once the sweep is over.
    std::size_t count = frames.size() / 2;
    if (step_ < tones_.size()) {
      const int64_t end = measure::SweepStepFrames(timing_, step_, rate_).End;
      count = std::min(count, static_cast<std::size_t>(end - frame_));
    }
    synth_.Render(frames.first(2 * count));
    frames = frames.subspan(2 * count);
    frame_ += static_cast<int64_t>(count);
    // A step that ends inside the buffer hands over within the loop: with End at 14400 and frame_
    // at 14000, a buffer of 1000 frames gets 400 of the old tone, then 600 of the new.
    if (step_ < tones_.size() && frame_ == measure::SweepStepFrames(timing_, step_, rate_).End) {
      if (++step_ < tones_.size()) {
        Play(tones_[step_]);
      } else {
        synth_.Stop();
      }
    }
  }
}

}  // namespace session
