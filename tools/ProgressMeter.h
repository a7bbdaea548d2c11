#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

// Progress through a long file on standard error. A run that ends within the first second shows
// nothing. After it, a terminal gets a bar redrawn in place; anything else a line at each tenth.
class ProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressMeter(std::ostream& err, uint64_t total, bool terminal, Clock::time_point start);

  void Update(uint64_t done, Clock::time_point now);
  // Shows the end when anything was shown, and ends the bar's line.
  void Finish();

 private:
  void ShowBar(uint64_t done);

  std::ostream& err_;
  uint64_t total_;
  bool terminal_;
  Clock::time_point start_;
  Clock::time_point lastBar_{};
  uint64_t tenthsShown_ = 0;
  bool shown_ = false;
};
