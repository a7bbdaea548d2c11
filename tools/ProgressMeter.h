#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>

namespace tools {

// Progress through a long file on standard error. A run that ends within the first second shows
// nothing. After it, a terminal gets a bar redrawn in place; anything else a line at each tenth.
// A stream of unknown length has no tenths: its progress is the bytes read so far, on a
// terminal redrawn in place, elsewhere a line every ten seconds.
class ProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;

  // total: the buffers to be measured, none for a stream of unknown length.
  ProgressMeter(std::ostream& err, std::optional<uint64_t> total, bool terminal,
                Clock::time_point start);

  void Update(uint64_t buffers, uint64_t bytes, Clock::time_point now);
  // Shows the end when anything was shown, and ends the bar's line.
  void Finish();

 private:
  void ShowBar(uint64_t done);
  void ShowBytes(const char* start, const char* end);

  std::ostream& err_;
  std::optional<uint64_t> total_;
  bool terminal_;
  Clock::time_point start_;
  Clock::time_point lastShown_{};
  uint64_t tenthsShown_ = 0;
  uint64_t buffers_ = 0;
  uint64_t bytes_ = 0;
  bool shown_ = false;
};

}  // namespace tools
