#include "tools/ProgressMeter.h"

#include <string>

namespace {

constexpr auto Patience = std::chrono::seconds(1);
constexpr auto BarInterval = std::chrono::milliseconds(100);
constexpr int BarWidth = 40;

}  // namespace

ProgressMeter::ProgressMeter(std::ostream& err, uint64_t total, bool terminal,
                             Clock::time_point start)
    : err_(err), total_(total), terminal_(terminal), start_(start) {}

void ProgressMeter::Update(uint64_t done, Clock::time_point now) {
  if (total_ == 0 || now - start_ < Patience) return;
  if (terminal_) {
    if (shown_ && now - lastBar_ < BarInterval) return;
    lastBar_ = now;
    ShowBar(done);
  } else {
    const uint64_t tenths = done * 10 / total_;
    if (tenths <= tenthsShown_ || tenths >= 10) return;
    tenthsShown_ = tenths;
    err_ << "kalvinta-measure: " << tenths * 10 << "% (" << done << " of " << total_
         << " buffers)\n";
  }
  shown_ = true;
}

void ProgressMeter::Finish() {
  if (!shown_) return;
  if (terminal_) {
    ShowBar(total_);
    err_ << '\n';
  } else {
    err_ << "kalvinta-measure: 100% (" << total_ << " of " << total_ << " buffers)\n";
  }
  err_.flush();
}

void ProgressMeter::ShowBar(uint64_t done) {
  const auto filled = static_cast<int>(done * BarWidth / total_);
  err_ << "\r[" << std::string(filled, '#') << std::string(BarWidth - filled, ' ') << "] "
       << done * 100 / total_ << "% (" << done << " of " << total_ << " buffers)";
  err_.flush();
}
