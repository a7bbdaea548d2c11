/*
 * Plays a stepped sweep and measures it in the captured frames. Both Start overloads check their
 * plan and build the tones and the player, then Begin opens the output and the state becomes
 * Waiting. Captured looks for the sweep's start, moves on to Measuring and collects frames until
 * the last step has ended, while OutputBufferDone keeps the output fed. Once the sweep is done or
 * has failed, further buffers are ignored.
 */
#include "session/ResponseSweep.h"

#include <algorithm>
#include <cmath>

#include "audio/CaptureConstants.h"

namespace session {

double ResponseSweep::AutoStepSeconds(double f1, uint32_t sampleRate) {
  // The longer of one capture buffer and four periods of f1, which must be above zero. At f1 = 20
  // Hz the periods take 0.2 s; if that is the longer, 0.2 / 0.6875 = 0.291 is rounded up to 0.30
  // s.
  const double measured = std::max(double{audio::FramesPerBuffer} / sampleRate, 4.0 / f1);
  // The measured part is 11/16 of the step: a quarter settles, a sixteenth is margin.
  return std::ceil(measured / (11.0 / 16.0) * 100.0) / 100.0;
}

std::optional<std::string> ResponseSweep::Start(waveout::WaveOutBackend& outputs, unsigned index,
                                                const measure::SweepPlan& plan, double levelDbfs,
                                                uint32_t sampleRate) {
  // A sweep still running ends here, even if the new plan is then refused.
  Cancel();
  plan_ = plan;
  rate_ = sampleRate;
  tones_ = SweepTones(plan, levelDbfs);
  // At 48000 Hz an F2 of 24000 is already refused. The negated comparison also refuses a NaN.
  if (tones_.empty() || !(plan.F2 < sampleRate / 2.0)) {
    return "The sweep must run upwards and stay below half the sample rate (" +
           std::to_string(sampleRate / 2) + " Hz)";
  }
  return Begin(outputs, index, std::make_shared<SweepPlayer>(plan, sampleRate, levelDbfs));
}

std::optional<std::string> ResponseSweep::Start(waveout::WaveOutBackend& outputs, unsigned index,
                                                const measure::LevelSweepPlan& plan,
                                                uint32_t sampleRate) {
  Cancel();
  // From here on both kinds of sweep are alike: plan_ gives the steps' times, tones_ what each one
  // plays.
  plan_ = plan.Timing();
  rate_ = sampleRate;
  tones_ = SweepTones(plan);
  if (!(plan.FrequencyHz > 0.0) || !(plan.FrequencyHz < sampleRate / 2.0)) {
    return "The level sweep's frequency must lie below half the sample rate (" +
           std::to_string(sampleRate / 2) + " Hz)";
  }
  if (tones_.empty() || !(plan.L2Dbfs <= 0.0)) {
    return "The level sweep must run upwards in steps to at most 0 dBFS";
  }
  // Its start is found where A rises above the noise: the first step must stand clear of it.
  if (plan.L1Dbfs < LowestLevelDbfs) {
    return "The level sweep must start at " + std::to_string(int(LowestLevelDbfs)) +
           " dBFS or above, for its start to show on channel A";
  }
  return Begin(outputs, index, std::make_shared<SweepPlayer>(plan, sampleRate));
}

std::optional<std::string> ResponseSweep::Begin(waveout::WaveOutBackend& outputs, unsigned index,
                                                std::shared_ptr<SweepPlayer> player) {
  failure_.clear();
  waited_ = 0;
  recording_.clear();
  points_.clear();
  // Copies of the renderer share the one player through its pointer, so the sweep goes on where it
  // was, and the player lives as long as playback_ keeps the renderer.
  if (std::optional<std::string> why = playback_.Open(
          outputs, index, {2, rate_},
          [player](std::span<int16_t> frames) { player->Render(frames); })) {
    return why;
  }
  state_ = State::Waiting;
  playback_.Start();
  // Playback::Start returns nothing; a refusal shows only in Failure, which Open has just cleared.
  if (playback_.Failure()) {
    Fail(*playback_.Failure());
    return failure_;
  }
  return std::nullopt;
}

void ResponseSweep::OutputBufferDone() {
  if (!Running()) return;
  playback_.BufferDone();
  if (playback_.Failure()) Fail("The output stopped working: " + *playback_.Failure());
}

void ResponseSweep::Captured(std::span<const int16_t> frames, uint32_t sampleRate) {
  if (!Running()) return;
  // The tones and the step boundaries were worked out for rate_, so frames at another rate would
  // be cut and measured in the wrong places.
  if (sampleRate != rate_) {
    Fail("The time base changed during the sweep");
    return;
  }
  if (state_ == State::Waiting) {
    const std::optional<int64_t> onset = measure::SweepOnset(frames, OnsetLevel);
    if (!onset) {
      waited_ += static_cast<int64_t>(frames.size() / 2);
      // Counted in frames, not samples: at 48000 Hz the sweep fails once more than 120000 frames,
      // 2.5 s, have passed without an onset.
      if (waited_ > std::llround((Playback::QueuedSeconds + ReturnSeconds) * rate_)) {
        Fail("The sweep did not come back on channel A: connect the output to input A (the "
             "reference) and, through the device under test, to input B");
      }
      return;
    }
    // The onset is a frame index, hence the factor 2 for A and B. Dropping what came before makes
    // frame 0 of recording_ the sweep's start, from which the steps are counted; the rest of this
    // buffer is already measured below.
    frames = frames.subspan(static_cast<std::size_t>(2 * *onset));
    state_ = State::Measuring;
  }
  recording_.insert(recording_.end(), frames.begin(), frames.end());
  MeasureWhatIsIn();
}

void ResponseSweep::MeasureWhatIsIn() {
  const auto held = static_cast<int64_t>(recording_.size() / 2);
  bool measured = false;
  while (points_.size() < tones_.size()) {
    const measure::StepFrames step = measure::SweepStepFrames(plan_, points_.size(), rate_);
    if (held < step.Measured) break;
    // points_.size() is still this step's index inside the call, as the new point is added only
    // after its arguments are evaluated.
    points_.push_back(measure::MeasureResponse(measure::MeasuredFrames(recording_, step),
                                               tones_[points_.size()].FrequencyHz, rate_));
    measured = true;
  }
  if (measured) measure::UnwrapPhases(points_);
  // The recording holds the whole sweep: every step to its end.
  if (points_.size() == tones_.size() &&
      held >= measure::SweepStepFrames(plan_, tones_.size() - 1, rate_).End) {
    // The last point may be in before its step has ended; the sweep then stays in Measuring until
    // End is reached. Frames captured beyond it are cut off.
    recording_.resize(static_cast<std::size_t>(
        2 * measure::SweepStepFrames(plan_, tones_.size() - 1, rate_).End));
    playback_.Close();
    state_ = State::Done;
  }
}

void ResponseSweep::Cancel() {
  playback_.Close();
  // A sweep that is done or has already failed keeps its state and its reason.
  if (Running()) {
    state_ = State::Failed;
    failure_ = "The sweep was stopped";
  }
}

void ResponseSweep::Abandon(std::string reason) {
  if (Running()) Fail(std::move(reason));
}

void ResponseSweep::Fail(std::string reason) {
  playback_.Close();
  state_ = State::Failed;
  failure_ = std::move(reason);
}

}  // namespace session
