#include "tests/unit/alsa/FifoFeeder.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "tests/unit/alsa/AlsaTestConfig.h"

// Read and write: then neither this open nor ALSA's waits for the other side.
FifoFeeder::FifoFeeder(const std::string& path, uint32_t rate, size_t periodFrames, size_t burst)
    : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)),
      thread_([this, rate, periodFrames, burst] { Run(rate, periodFrames, burst); }) {}

FifoFeeder::~FifoFeeder() {
  stopping_ = true;
  thread_.join();
  close(fd_);
}

void FifoFeeder::Run(uint32_t rate, size_t periodFrames, size_t burst) {
  using Clock = std::chrono::steady_clock;
  const size_t burstFrames = burst * periodFrames;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(burstFrames) / rate));
  std::vector<uint8_t> bytes(4 * burstFrames);
  // Room for two bursts, or the FIFO's own size if larger.
  if (fcntl(fd_, F_GETPIPE_SZ) < static_cast<int>(2 * bytes.size())) {
    fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(2 * bytes.size()));
  }
  const int capacity = fcntl(fd_, F_GETPIPE_SZ);
  size_t frame = 0;
  for (auto due = Clock::now() + period; !stopping_; due += period) {
    int queued = 0;
    // Only the reader shrinks the content meanwhile, so a write that fits now fits whole.
    if (ioctl(fd_, FIONREAD, &queued) == 0 && capacity - queued >= static_cast<int>(bytes.size())) {
      for (size_t i = 0; i < burstFrames; ++i, ++frame) {
        for (unsigned c = 0; c < 2; ++c) {
          const auto sample = static_cast<uint16_t>(alsatest::CountingSample(frame, c));
          bytes[4 * i + 2 * c] = static_cast<uint8_t>(sample & 0xFF);
          bytes[4 * i + 2 * c + 1] = static_cast<uint8_t>(sample >> 8);
        }
      }
      if (write(fd_, bytes.data(), bytes.size()) < 0) return;
    }
    std::this_thread::sleep_until(due);
  }
}

void DrainFifo(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::vector<char> scrap(65536);
  while (read(fd, scrap.data(), scrap.size()) > 0) {
  }
  close(fd);
}
