#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Writes samples into a FIFO on a thread of its own, as fast as the reader takes them, until
// all are written or it is destroyed.
class FifoWriter {
 public:
  FifoWriter(const std::string& path, std::vector<int16_t> samples)
      : samples_(std::move(samples)), thread_([this, path] { Run(path); }) {}
  ~FifoWriter() {
    stopping_ = true;
    thread_.join();
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  void Run(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples_.data());
    size_t left = samples_.size() * sizeof(int16_t);
    while (left > 0 && !stopping_) {
      pollfd writable{fd, POLLOUT, 0};
      if (::poll(&writable, 1, 50) <= 0) continue;
      const ssize_t written = ::write(fd, bytes, left);
      if (written <= 0) continue;
      bytes += written;
      left -= static_cast<size_t>(written);
    }
    ::close(fd);
  }

  std::vector<int16_t> samples_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
