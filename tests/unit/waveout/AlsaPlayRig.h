#pragma once

#include <alsa/asoundlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "AlsaEnvironment.h"
#include "platform/waveout/WaveOut.h"
#include "platform/waveout/alsa/AlsaOutput.h"
#include "tests/support/ScratchFolder.h"

// ALSA playback PCMs for one test, in the asoundrc of an XDG_CONFIG_HOME of its own: ALSA's file
// plugin over its null plugin, which writes what is played to a raw file (PlayedPath), and the
// same writing to a full disk, which fails; the default device plays into nothing. The backend
// lists them when made.
struct AlsaPlayRig {
  static constexpr const char* PlayedName = "Kalvinta played file";
  static constexpr const char* FailingName = "Kalvinta failing output";
  static constexpr const char* CaptureOnlyName = "Kalvinta capture only";
  static constexpr const char* PulseName = "Kalvinta pulse plugin";
  // How far ahead of the clock the device takes frames: the PCM's ring.
  static constexpr auto Ahead = std::chrono::milliseconds(100);

  ScratchFolder folder;
  AlsaEnvironment environment;
  std::optional<waveout::AlsaOutputBackend> backend;
  unsigned deviceIndex = 0;

  AlsaPlayRig() {
    const std::string config =
        // The default device opens on any machine, sound card or none.
        "pcm.!default { type null }\n" + Pcm("kalvinta_played", PlayedPath(), PlayedName) +
        Pcm("kalvinta_failing", folder.FullDevice(), FailingName) +
        "pcm.kalvinta_captureonly { type null; hint { show on; description \"" +
        CaptureOnlyName + "|IOIDInput\" } }\n" +
        // A sound server's plugin: its sinks are the server's to list.
        "pcm.kalvinta_pulse { type pulse; hint { show on; description \"" + PulseName +
        "\" } }\n";
    std::filesystem::create_directories(folder.Path() / "config/alsa");
    std::ofstream(folder.Path() / "config/alsa/asoundrc") << config;
    environment.Set("XDG_CONFIG_HOME", (folder.Path() / "config").string());
    environment.Set("ALSA_CONFIG_PATH", std::string(snd_config_topdir()) + "/alsa.conf");
    backend.emplace();
    deviceIndex = Index(PlayedName).value_or(backend->DeviceCount());
  }

  std::string PlayedPath() const { return folder.File("played.raw"); }
  std::optional<unsigned> Index(const std::string& name) {
    for (unsigned i = 0; i < backend->DeviceCount(); ++i) {
      if (backend->DeviceName(i) == name) return i;
    }
    return std::nullopt;
  }
  std::string Unavailable() {
    return deviceIndex < backend->DeviceCount() ? "" : "the file plugin's PCM is not listed";
  }

 private:
  static std::string Pcm(const std::string& name, const std::string& file,
                         const std::string& description) {
    return "pcm." + name + " {\n  type file\n  slave.pcm null\n  file \"" + file +
           "\"\n  format raw\n  hint { show on; description \"" + description + "\" }\n}\n";
  }
};
