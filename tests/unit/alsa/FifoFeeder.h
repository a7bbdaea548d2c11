#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

// Plays the part of a sound card behind the paced feed: from construction to destruction it
// writes the counting frames into the FIFO, one period at a time and in real time. While the
// FIFO is full it waits, so the frames read are always consecutive. ALSA's file plugin reports
// a whole period read even when the FIFO held less, so only whole periods are written; the
// device must read with the same period.
class FifoFeeder {
 public:
  FifoFeeder(const std::string& path, uint32_t rate, size_t periodFrames);
  ~FifoFeeder();
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

 private:
  void Run(uint32_t rate, size_t periodFrames);

  int fd_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
