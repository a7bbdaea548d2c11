/*
 * Reports progress on err in one of three forms: a bar redrawn in place on a terminal, a line for
 * each tenth reached in a log, or the bytes read when no total is known. Update stores the latest
 * counts and decides whether to write; Finish closes whatever was shown, so it comes after the
 * last Update.
 */
#include "tools/ProgressMeter.h"

#include <cstdio>
#include <string>

namespace tools {

namespace {

constexpr auto Patience = std::chrono::seconds(1);
constexpr auto BarInterval = std::chrono::milliseconds(100);
constexpr auto LogInterval = std::chrono::seconds(10);
constexpr int BarWidth = 40;

std::string Mebibytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

ProgressMeter::ProgressMeter(std::ostream& err, std::optional<uint64_t> total, bool terminal,
                             Clock::time_point start)
    : err_(err), total_(total), terminal_(terminal), start_(start) {}

void ProgressMeter::Update(uint64_t buffers, uint64_t bytes, Clock::time_point now) {
  buffers_ = buffers;
  bytes_ = bytes;
  // Short runs stay silent. The test for a total of 0 also guards the divisions below.
  if (total_ == 0u || now - start_ < Patience) return;
  if (total_ && !terminal_) {
    // 70 of 200 buffers give 3, written as 30%. A jump over several tenths gives one line, and
    // 100% is left to Finish.
    const uint64_t tenths = buffers * 10 / *total_;
    if (tenths <= tenthsShown_ || tenths >= 10) return;
    tenthsShown_ = tenths;
    err_ << "kalvinta-measure: " << tenths * 10 << "% (" << buffers << " of " << *total_
         << " buffers)\n";
    shown_ = true;
    return;
  }
  if (shown_ && now - lastShown_ < (terminal_ ? BarInterval : LogInterval)) return;
  lastShown_ = now;
  shown_ = true;
  if (total_) {
    ShowBar(buffers);
  } else if (terminal_) {
    // The return goes back over the old text; as the counts grow, the new text covers it.
    ShowBytes("\r", "");
  } else {
    ShowBytes("kalvinta-measure: ", "\n");
  }
}

void ProgressMeter::Finish() {
  if (!shown_) return;
  if (!total_) {
    ShowBytes(terminal_ ? "\r" : "kalvinta-measure: ", "\n");
  } else if (terminal_) {
    ShowBar(*total_);
    err_ << '\n';
  } else {
    err_ << "kalvinta-measure: 100% (" << *total_ << " of " << *total_ << " buffers)\n";
  }
  err_.flush();
}

void ProgressMeter::ShowBar(uint64_t done) {
  // 50 of 200 fill 10 of the 40 places. done must not exceed the total, or the count of spaces
  // turns negative.
  const auto filled = static_cast<int>(done * BarWidth / *total_);
  err_ << "\r[" << std::string(filled, '#') << std::string(BarWidth - filled, ' ') << "] "
       << done * 100 / *total_ << "% (" << done << " of " << *total_ << " buffers)";
  err_.flush();
}

void ProgressMeter::ShowBytes(const char* start, const char* end) {
  err_ << start << Mebibytes(bytes_) << " read (" << buffers_ << " buffers)" << end;
  err_.flush();
}

}  // namespace tools
