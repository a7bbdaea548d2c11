// The stimulus on a sound server: a 31-point sweep (20 Hz to 20 kHz, 10 a decade, at 44.1 kHz,
// the step chosen automatically) played into the server's null sink and measured from its
// monitor as the response window does, timed from Start to the last step measured; then the
// generator alone playing a sine for a while, its CPU time as a share of one core. Run by
// response-bench.sh against a private server; prints figures, asserts nothing.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "audio/OutputSignal.h"
#include "platform/wavein/pulse/PulseBackend.h"
#include "platform/waveout/pulse/PulseOutput.h"
#include "session/Playback.h"
#include "session/ResponseSweep.h"
#include "tests/unit/pulse/Collector.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t Rate = 44100;

template <typename Backend>
std::optional<unsigned> Named(Backend& backend, const std::string& name) {
  for (unsigned i = 0; i < backend.DeviceCount(); ++i) {
    if (backend.DeviceName(i) == name) return i;
  }
  return std::nullopt;
}

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The notifications of the device's thread, handled on this one as the window's loop does.
std::atomic<int> pending{0};

int Sweep(waveout::WaveOutBackend& outputs, unsigned sink, wavein::WaveInBackend& inputs,
          unsigned monitor) {
  Collector collector(8, 4096);
  std::unique_ptr<wavein::WaveInDevice> capture;
  if (inputs.Open(monitor, {1, 2, Rate, 4 * Rate, 4, 16, 0}, collector.Notify(), capture) !=
      wavein::WaveInResult::Ok) {
    std::fprintf(stderr, "the monitor does not open\n");
    return 1;
  }
  collector.Begin(*capture);
  capture->Start();
  std::this_thread::sleep_for(500ms);  // the capture under way, as the panel's is
  std::size_t fed = collector.Samples().size();

  const measure::SweepPlan plan{20, 20000, 10, session::ResponseSweep::AutoStepSeconds(20, Rate)};
  session::ResponseSweep sweep([] { ++pending; });
  const Clock::time_point start = Clock::now();
  if (const auto why = sweep.Start(outputs, sink, plan, -10, Rate)) {
    std::fprintf(stderr, "the sweep does not start: %s\n", why->c_str());
    return 1;
  }
  std::optional<double> back;  // seconds from Start until the sweep showed in A
  while (sweep.Running() && Since(start) < 60) {
    for (int n = pending.exchange(0); n > 0; --n) sweep.OutputBufferDone();
    const std::vector<int16_t> captured = collector.Samples();
    sweep.Captured(std::span(captured).subspan(fed), Rate);
    fed = captured.size();
    if (!back && sweep.Status() == session::ResponseSweep::State::Measuring) back = Since(start);
    std::this_thread::sleep_for(5ms);
  }
  const double seconds = Since(start);
  collector.Stop();
  capture.reset();
  if (sweep.Status() != session::ResponseSweep::State::Done) {
    std::fprintf(stderr, "the sweep did not finish: %s\n", sweep.Failure().c_str());
    return 1;
  }
  std::printf("Sweep of %zu points, 20 Hz to 20 kHz, 10 a decade, %.2f s a step, at %u Hz\n",
              sweep.Points().size(), plan.StepSeconds, Rate);
  std::printf("  from Start to the last point  %6.2f s (goal: at most 15 s)\n", seconds);
  std::printf("    of which the steps          %6.2f s, the return through the server %.2f s\n",
              plan.StepSeconds * static_cast<double>(sweep.Steps()), back.value_or(0));
  return 0;
}

int Generator(waveout::WaveOutBackend& outputs, unsigned sink, double seconds) {
  audio::OutputSettings settings;
  settings.B.FrequencyHz = 997;
  audio::OutputSynth synth(Rate, settings);
  synth.Start();
  session::Playback playback([] { ++pending; });
  if (const auto why = playback.Open(outputs, sink, {2, Rate},
                                     [&](std::span<int16_t> frames) { synth.Render(frames); })) {
    std::fprintf(stderr, "the output does not open: %s\n", why->c_str());
    return 1;
  }
  playback.Start();
  const auto handle = [&] {
    for (int n = pending.exchange(0); n > 0; --n) playback.BufferDone();
  };
  const Clock::time_point settle = Clock::now();
  // Past the first fill and the sink's start.
  while (Since(settle) < 1) {
    handle();
    std::this_thread::sleep_for(10ms);
  }
  const double cpuBefore = ProcessSeconds();
  const Clock::time_point start = Clock::now();
  while (Since(start) < seconds && playback.IsOpen()) {
    handle();
    std::this_thread::sleep_for(10ms);  // the window's loop wakes for each posted event
  }
  const double cpu = ProcessSeconds() - cpuBefore;
  const double wall = Since(start);
  const uint64_t underruns = playback.UnderrunFrames();
  playback.Close();
  std::printf("Generator: sines of 1000 and 997 Hz at -30 dBFS into the null sink, %.1f s\n", wall);
  std::printf("  CPU time     %6.3f %% of one core (goal: at most 1 %%), underruns %llu frames\n",
              100 * cpu / wall, static_cast<unsigned long long>(underruns));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::stod(argv[1]) : 10;
  waveout::PulseOutputBackend outputs;
  wavein::PulseBackend inputs;
  const auto sink = Named(outputs, "Kalvinta Output");
  const auto monitor = Named(inputs, "Monitor of Kalvinta Output");
  if (!sink || !monitor) {
    std::fprintf(stderr, "no null sink and monitor: start the private server first\n");
    return 1;
  }
  if (const int failed = Sweep(outputs, *sink, inputs, *monitor)) return failed;
  return Generator(outputs, *sink, seconds);
}
