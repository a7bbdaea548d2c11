// The device under test of the response's end-to-end test: 16-bit stereo frames from standard
// input to standard output, channel A unchanged and channel B through a second-order low-pass
// of 1 kHz and Q 0.707 at 44100 Hz (the audio EQ cookbook's), whose response the test knows in
// closed form. It passes each read on at once, so that the stream keeps the real rate of what
// feeds it.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

int main() {
  const double w0 = 2 * std::numbers::pi * 1000.0 / 44100.0;
  const double alpha = std::sin(w0) / (2 * 0.707);
  const double a0 = 1 + alpha;
  const double b0 = (1 - std::cos(w0)) / 2 / a0, b1 = (1 - std::cos(w0)) / a0, b2 = b0;
  const double a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::vector<int16_t> frames(2 * 1024);
  std::size_t held = 0;  // bytes of a frame split between reads
  auto* bytes = reinterpret_cast<char*>(frames.data());
  for (;;) {
    const ssize_t got = ::read(0, bytes + held, frames.size() * sizeof(int16_t) - held);
    if (got <= 0) return got == 0 ? 0 : 1;
    const std::size_t total = held + static_cast<std::size_t>(got);
    const std::size_t whole = total / 4;
    for (std::size_t n = 0; n < whole; ++n) {
      const double x = frames[2 * n + 1];
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      frames[2 * n + 1] = static_cast<int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, y))));
    }
    for (std::size_t done = 0; done < whole * 4;) {
      const ssize_t put = ::write(1, bytes + done, whole * 4 - done);
      if (put <= 0) return 1;
      done += static_cast<std::size_t>(put);
    }
    held = total - whole * 4;
    for (std::size_t i = 0; i < held; ++i) bytes[i] = bytes[whole * 4 + i];
  }
}
