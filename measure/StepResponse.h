#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace measure {

// The response of what lies between the two inputs at one frequency: channel A carries the
// stimulus as the reference, channel B what came through the device under test, so that the
// sound card's latency and its own response cancel in the ratio B / A.
struct ResponsePoint {
  double FrequencyHz = 0.0;
  // B / A, each as the fitted tone at the frequency; empty unless both tones stand clear of
  // their noise.
  std::optional<double> GainDb;
  std::optional<double> PhaseDeg;  // in (−180, 180] until unwrapped along a sweep
  // B's distortion, ratios of RMS levels to B's tone over the whole band: THD of harmonics
  // 2 .. 10 below half the sample rate (empty where none lies there), THD+N of all that is
  // neither the tone nor the DC. Both empty unless B's tone stands clear of its noise.
  std::optional<double> ThdB;
  std::optional<double> ThdnB;
};

// The frames of a run that hold whole periods of the frequency, as many as fit in count frames:
// none when not even one period fits.
int64_t WholePeriodFrames(int64_t count, double frequencyHz, uint32_t sampleRate);

// Measures both channels at the frequency over the samples given (A and B of each frame in
// turn), trimmed at their end to whole periods.
ResponsePoint MeasureResponse(std::span<const int16_t> frames, double frequencyHz,
                              uint32_t sampleRate);

// A stepped-sine sweep: step k (from 0) at f1 · 10^(k / pointsPerDecade), every step up to f2
// inclusive (f2 itself counts when it falls on a step to within rounding).
std::vector<double> SweepFrequencies(double f1, double f2, int32_t pointsPerDecade);

// A sweep as it is played: its steps follow each other without a gap, each stepSeconds long
// from the start of the recording. The first quarter of each is left to settle, and its last
// sixteenth as a margin for where the recording's start was found: a sweep that fades in from
// zero shows above the noise a little after it starts, the later the lower its level.
struct SweepPlan {
  double F1 = 0.0;
  double F2 = 0.0;
  int32_t PointsPerDecade = 0;
  double StepSeconds = 0.0;
};

// Where a sweep begins in a capture (A and B of each frame in turn): the first frame whose
// reference, channel A, stands above level counts in magnitude. Nothing when no frame does yet.
std::optional<int64_t> SweepOnset(std::span<const int16_t> frames, int32_t level);

// The frames of one step, from the start of the recording: where it starts, where its
// measurement starts once it has settled and where it ends before the margin, and where the
// step ends (the next step's start).
struct StepFrames {
  int64_t Start = 0;
  int64_t Settled = 0;
  int64_t Measured = 0;
  int64_t End = 0;
};

StepFrames SweepStepFrames(const SweepPlan& plan, std::size_t step, uint32_t sampleRate);

// The measured frames of a step (A and B of each frame in turn) in a recording that starts with
// the sweep: as many of them as the recording holds.
std::span<const int16_t> MeasuredFrames(std::span<const int16_t> recording,
                                        const StepFrames& step);

// Every step of a sweep measured in its recording, the phases unwrapped along it; a step that
// the recording does not hold is empty.
std::vector<ResponsePoint> MeasureSweep(std::span<const int16_t> recording, const SweepPlan& plan,
                                        uint32_t sampleRate);

// Where the gain of a sweep falls dropDb below its highest point: each frequency at which it
// crosses that level between two steps, found on a straight line between them in gain and
// logarithmic frequency. Steps without a gain are passed over.
std::vector<double> GainDropFrequencies(std::span<const ResponsePoint> points, double dropDb);

// The sweep relative to a reference sweep (a loopback of the sound card alone, say): each step's
// gain and phase less the reference's at its frequency, found on a straight line between the
// reference's steps in logarithmic frequency; empty where the reference does not reach or has
// no figure. The distortion stays the sweep's own.
std::vector<ResponsePoint> RelativeTo(std::span<const ResponsePoint> points,
                                      std::span<const ResponsePoint> reference);

// The phases of a sweep unwrapped along it: each step's phase moved by whole turns to lie within
// half a turn of the step before it that has one, so that a filter's phase runs on past ±180°.
void UnwrapPhases(std::span<ResponsePoint> points);

}  // namespace measure
