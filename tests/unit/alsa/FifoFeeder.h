#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

// Plays the part of a sound card behind the paced feed: from construction to destruction it
// writes the counting frames into the FIFO, burst periods at a time (one, as a card; more, as
// a sound server that sends in bursts) and in real time on average. While the FIFO has no room
// for a burst it waits, so the frames read are always consecutive. ALSA's file plugin reports
// a whole period read even when the FIFO held less, so only whole periods are written, each
// burst in one write; the device must read with the same period.
class FifoFeeder {
 public:
  FifoFeeder(const std::string& path, uint32_t rate, size_t periodFrames, size_t burst = 1);
  ~FifoFeeder();
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

 private:
  void Run(uint32_t rate, size_t periodFrames, size_t burst);

  int fd_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Empties a FIFO of what an earlier test left in it.
void DrainFifo(const std::string& path);
