#include "platform/wavein/RealTimePace.h"

namespace wavein {

void RealTimePace::Restart(Clock::time_point now) {
  started_ = now;
  frames_ = 0;
}

bool RealTimePace::TooFast(uint64_t frames, Clock::time_point now) {
  frames_ += frames;
  const std::chrono::duration<double> elapsed = now - started_;
  const double allowed = rate_ * (FastestRealTime * elapsed.count() + BurstSeconds);
  return static_cast<double>(frames_) > allowed;
}

}  // namespace wavein
