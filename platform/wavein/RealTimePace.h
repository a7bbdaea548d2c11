#pragma once

#include <chrono>
#include <cstdint>

namespace wavein {

// Whether a source delivers more frames than real time allows. A device that delivers more than
// FastestRealTime times its rate, beyond BurstSeconds of frames at once, delivers stale or
// made-up audio (ALSA's file plugin on a FIFO whose writer stopped returns whatever it last had,
// at once; a sound server's pipe source passes on whatever its writer sends), and a recording
// of it would claim a time it never took. The bursts of a sound server are a fraction of a
// second; a buffer at the slowest time base needs two seconds.
class RealTimePace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double FastestRealTime = 1.5;
  static constexpr double BurstSeconds = 5;
  static constexpr const char* TooFastReason =
      "the device delivers samples faster than real time";

  // rate: the frames per second the source runs at.
  explicit RealTimePace(uint32_t rate) : rate_(rate) {}

  // The source starts delivering now: the count begins anew.
  void Restart(Clock::time_point now);
  // Counts frames that arrived by now; true once more have come since Restart than real time
  // allows.
  bool TooFast(uint64_t frames, Clock::time_point now);

 private:
  uint32_t rate_;
  Clock::time_point started_{};
  uint64_t frames_ = 0;
};

}  // namespace wavein
