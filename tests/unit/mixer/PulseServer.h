#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "AlsaEnvironment.h"
#include "tests/support/ScratchFolder.h"

// A private PulseAudio server for one test, with its home, cookie, runtime files and socket in
// a folder of its own, so that nothing reaches the real home or a desktop's server. Its default
// sink is the null sink "kd_sink" (described as OutputDescription), its default source the pipe
// source "kd_source" (PipeDescription) that the test feeds through SourceFifo(); the sine source
// "kd_sine" (SineDescription) sends a 440 Hz tone of its own. The server converts rates by
// dropping and repeating samples, unfiltered. While the server runs, this
// process's libpulse clients and its ALSA default devices reach it.
class PulseServer {
 public:
  PulseServer();
  // Stops the server by its PID and waits for it.
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  static constexpr const char* PipeDescription = "Kalvinta Line In";
  static constexpr const char* SineDescription = "Sine source at 440 Hz";
  static constexpr const char* MonitorDescription = "Monitor of Kalvinta Output";
  static constexpr double SineFrequency = 440;

  bool Running() const { return pid_ > 0; }
  // The FIFO that kd_source reads, 44100 Hz stereo signed 16-bit little-endian.
  std::string SourceFifo() const { return folder_.File("source.fifo"); }
  // Ends the server at once, as a crash would.
  void Kill();
  // Freezes the server, as one that hangs, and lets it go on.
  void Pause();
  void Resume();
  // Why the server did not start.
  const std::string& Failure() const { return failure_; }
  // PulseAudio is not installed here.
  bool Missing() const { return missing_; }
  // What pactl prints for these arguments, run against this server.
  std::string Pactl(const std::string& arguments) const;

 private:
  void Start();
  void Stop();

  ScratchFolder folder_;
  AlsaEnvironment environment_;
  pid_t pid_ = -1;
  std::string failure_;
  bool missing_ = false;
};

// The state of one sink or source as `pactl list sinks` or `pactl list sources` shows it.
struct ListedDevice {
  std::vector<long> Volumes;  // raw, one a channel
  bool Mute = false;
};

// The device with this name in a pactl listing; nothing when it is not listed.
std::optional<ListedDevice> FindListedDevice(const std::string& listing, const std::string& name);
