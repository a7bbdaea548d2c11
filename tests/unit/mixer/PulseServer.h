#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "AlsaEnvironment.h"
#include "tests/support/ScratchFolder.h"

// A private PulseAudio server for one test, with its home, cookie, runtime files and socket in
// a folder of its own, so that nothing reaches the real home or a desktop's server. Its default
// sink is the null sink "kd_sink", its default source the pipe source "kd_source". While it
// runs, this process's ALSA default devices reach it through the pulse plugin.
class PulseServer {
 public:
  PulseServer();
  // Stops the server by its PID and waits for it.
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // Why the server did not start.
  const std::string& Failure() const { return failure_; }
  // What pactl prints for these arguments, run against this server.
  std::string Pactl(const std::string& arguments) const;

 private:
  void Start();
  void Stop();

  ScratchFolder folder_;
  AlsaEnvironment environment_;
  pid_t pid_ = -1;
  std::string failure_;
};

// The state of one sink or source as `pactl list sinks` or `pactl list sources` shows it.
struct ListedDevice {
  std::vector<long> Volumes;  // raw, one a channel
  bool Mute = false;
};

// The device with this name in a pactl listing; nothing when it is not listed.
std::optional<ListedDevice> FindListedDevice(const std::string& listing, const std::string& name);
