#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "measure/LevelSweep.h"
#include "measure/StepResponse.h"
#include "platform/waveout/WaveOut.h"
#include "session/Playback.h"
#include "session/SweepPlayer.h"

namespace session {

// A stepped-sine sweep played on the output and measured in the capture as it comes back, in
// frequency at one level or in level at one frequency: channel A takes the stimulus as the
// reference, B what came through the device under test.
// The sweep's start is found in A; from there on every captured frame is kept, and each step
// is measured as soon as the capture holds it. The recording and the figures so far stay when
// the sweep ends early (the output fails, the capture's rate changes, it is cancelled).
class ResponseSweep {
 public:
  enum class State { Idle, Waiting, Measuring, Done, Failed };

  // A sweep's start shows in A above this many counts; below it lies the input's noise.
  static constexpr int32_t OnsetLevel = 16;
  // The lowest level a level sweep starts at: its peaks twice the onset's, so that the start
  // shows within the first few milliseconds of its fade-in.
  static constexpr double LowestLevelDbfs = -60.0;
  // How long the capture may go without the sweep coming back, beyond what the output queues.
  static constexpr double ReturnSeconds = 2.0;

  // The step length that the sweep needs: a quarter to settle, then at least a capture buffer
  // and four periods of its lowest frequency, in whole hundredths of a second.
  static double AutoStepSeconds(double f1, uint32_t sampleRate);

  // notify: the playback's, on the device's thread; OutputBufferDone is to run on the UI thread.
  explicit ResponseSweep(waveout::BufferDoneNotify notify) : playback_(std::move(notify)) {}

  // Opens the output and starts the sweep at the capture's rate; the reason when it cannot.
  std::optional<std::string> Start(waveout::WaveOutBackend& outputs, unsigned index,
                                   const measure::SweepPlan& plan, double levelDbfs,
                                   uint32_t sampleRate);
  std::optional<std::string> Start(waveout::WaveOutBackend& outputs, unsigned index,
                                   const measure::LevelSweepPlan& plan, uint32_t sampleRate);
  void OutputBufferDone();
  // Every captured buffer while the sweep runs (A and B of each frame in turn).
  void Captured(std::span<const int16_t> frames, uint32_t sampleRate);
  void Cancel();
  // Ends a running sweep as failed for the caller's reason (the capture it is measured in has
  // stopped, say): the output closed, the recording and the figures so far kept.
  void Abandon(std::string reason);

  State Status() const { return state_; }
  bool Running() const { return state_ == State::Waiting || state_ == State::Measuring; }
  const std::string& Failure() const { return failure_; }
  // The steps' times; for a level sweep its frequency as F1 and F2 and one point.
  const measure::SweepPlan& Plan() const { return plan_; }
  uint32_t SampleRate() const { return rate_; }
  std::size_t Steps() const { return tones_.size(); }
  // What each step plays.
  const std::vector<SweepTone>& Tones() const { return tones_; }
  // The steps measured so far, the phase unwrapped along them.
  const std::vector<measure::ResponsePoint>& Points() const { return points_; }
  // The capture from the sweep's start, as kalvinta-measure --response reads it.
  std::span<const int16_t> Recording() const { return recording_; }
  uint64_t UnderrunFrames() const { return playback_.UnderrunFrames(); }

 private:
  std::optional<std::string> Begin(waveout::WaveOutBackend& outputs, unsigned index,
                                   std::shared_ptr<SweepPlayer> player);
  void Fail(std::string reason);
  void MeasureWhatIsIn();

  Playback playback_;
  measure::SweepPlan plan_;
  uint32_t rate_ = 0;
  std::vector<SweepTone> tones_;
  State state_ = State::Idle;
  std::string failure_;
  int64_t waited_ = 0;  // frames captured before the sweep came back
  std::vector<int16_t> recording_;
  std::vector<measure::ResponsePoint> points_;
};

}  // namespace session
