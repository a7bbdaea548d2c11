#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "AlsaEnvironment.h"
#include "tests/support/ScratchFolder.h"

// A private sound server for one test, of the kind the machine has: PulseAudio where it is
// installed, else PipeWire with its pulse server and WirePlumber. Its home, cookie, runtime files,
// configuration and sockets are in a folder of its own, so that nothing reaches the real home or a
// desktop's session. Its default sink is the null sink "kd_sink", its default source the pipe
// source "kd_source" (PipeDescription) that the test feeds through SourceFifo(); on PulseAudio the
// sine source "kd_sine" (SineDescription) sends a 440 Hz tone of its own, in bursts. Both servers'
// graphs run at 44100 Hz; PulseAudio converts other rates by dropping and repeating samples,
// unfiltered. While the server runs, this process's libpulse clients and its ALSA default devices
// reach it.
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

  bool Running() const { return pulse_ > 0; }
  // The sine source is there (PipeWire's pulse server has no module for one).
  bool HasSine() const { return !pipeWire_; }
  // PipeWire's pulse server, whose graph paces every source by its own clock.
  bool IsPipeWire() const { return pipeWire_; }
  // The FIFO that kd_source reads, 44100 Hz stereo signed 16-bit little-endian.
  std::string SourceFifo() const { return folder_.File("source.fifo"); }
  // Ends the process that the clients talk to at once, as a crash would.
  void Kill();
  // After Kill: that process started anew on the same socket, with the same sink and sources,
  // as a desktop's session brings a crashed server back; false, with the failure, when it does
  // not answer.
  bool Restart();
  // Freezes that process, as one that hangs, and lets it go on.
  void Pause();
  void Resume();
  // Why the server did not start.
  const std::string& Failure() const { return failure_; }
  // No sound server is installed here.
  bool Missing() const { return missing_; }
  // What pactl prints for these arguments, run against this server.
  std::string Pactl(const std::string& arguments) const;

 private:
  // Start the server's programs; false, with the failure, when one cannot be run.
  bool StartPulseAudio();
  bool StartPipeWire();
  // Loads the sink and sources and makes them the defaults.
  bool AddDevices();
  // Starts one program of the server with its output in LOG.
  bool Spawn(std::vector<std::string> arguments, const std::string& log);
  // Waits until the server answers, or fails with what the logs say.
  bool Answers();
  // Runs pactl against the server until it succeeds, or fails when it never does in time.
  bool Configure(const std::string& arguments);
  void Stop();

  ScratchFolder folder_;
  AlsaEnvironment environment_;
  bool pipeWire_ = false;
  std::vector<pid_t> pids_;  // in the order started; the last one speaks the pulse protocol
  pid_t pulse_ = -1;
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
