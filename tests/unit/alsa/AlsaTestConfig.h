#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/wavein/WaveIn.h"

// The ALSA configuration of these tests: the stock one, then test PCMs made of ALSA's file
// plugin over its null plugin, each reading a raw fixture (or a FIFO) written into a folder of
// its own for the run, as the asoundrc of an XDG_CONFIG_HOME set before the first test, and so
// before anything calls ALSA. Every FIFO has a writer held open for the run that writes nothing, so
// that opening its PCM, as the device listing does, never waits for one.
namespace alsatest {

// Sample counts of the fixtures.
inline constexpr double ToneAmplitude = 10000;
inline constexpr double LowTone = 50;     // hertz, left channel of the sine fixtures
inline constexpr double HighTone = 3000;  // hertz, right channel
inline constexpr size_t CountingFrames = 65536;

// The descriptions of the hinted PCMs, in the order the configuration defines them.
inline constexpr const char* CountingName = "Kalvinta counting fixture";  // 44100 Hz or any
inline constexpr const char* FeedName = "Kalvinta paced feed";            // reads FeedPath()
inline constexpr const char* Only44100Name = "Kalvinta 44100 Hz only";    // the sines
inline constexpr const char* Only48000Name = "Kalvinta 48000 Hz only";    // the sines
inline constexpr const char* FailingName = "Kalvinta failing input";      // counting, then EIO
inline constexpr const char* MissingName = "Kalvinta missing fixture";    // does not open
inline constexpr const char* PlayOnlyName = "Kalvinta plays only";        // a dmix: no capture
inline constexpr const char* SilentName = "Kalvinta silent feed";  // reads SilentPath(): blocks
inline constexpr const char* StaleName = "Kalvinta stale feed";    // reads StalePath()
inline constexpr const char* PulseName = "Kalvinta pulse plugin";        // type pulse
inline constexpr const char* PipeWireName = "Kalvinta pipewire plugin";  // type pipewire

// Frame n of the counting fixture and of the paced feed: left n, right the complement of n,
// both modulo 2^16.
inline int16_t CountingSample(size_t frame, unsigned channel) {
  const auto left = static_cast<uint16_t>(frame);
  return static_cast<int16_t>(channel == 0 ? left : static_cast<uint16_t>(~left));
}

// The FIFOs that the paced, the silent and the stale feed read.
std::string FeedPath();
std::string SilentPath();
std::string StalePath();

// Closes the writer held open on the FIFO at path, so that, with no other writer, its reader
// gets to the end of the file; HoldWriter opens it again.
void ReleaseWriter(const std::string& path);
void HoldWriter(const std::string& path);

// The index of the device called name, if listed.
inline std::optional<unsigned> DeviceIndex(wavein::WaveInBackend& backend,
                                           const std::string& name) {
  for (unsigned i = 0; i < backend.DeviceCount(); ++i) {
    if (backend.DeviceName(i) == name) return i;
  }
  return std::nullopt;
}

}  // namespace alsatest
