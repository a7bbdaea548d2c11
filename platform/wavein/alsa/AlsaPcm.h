#pragma once

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/wavein/WaveIn.h"

namespace wavein {

struct AlsaPcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using AlsaPcmHandle = std::unique_ptr<snd_pcm_t, AlsaPcmCloser>;

// An ALSA capture PCM, non-blocking, set up for interleaved signed 16-bit little-endian frames
// at a rate that the device really has: ALSA's own rate conversion is switched off, since it
// stops at 4000 Hz and filters poorly; the device converts in software instead.
struct AlsaPcm {
  static constexpr size_t WantedPeriodFrames = 4096;
  static constexpr uint32_t MaxRate = 384000;

  AlsaPcmHandle handle;
  uint32_t rate = 0;
  size_t periodFrames = 0;
  int openError = 0;  // ALSA's (negative) error number when the PCM did not open at all
};

// The rate to open a device at for a capture at asked: asked itself when the device accepts
// it; else the lowest integer multiple of it up to AlsaPcm::MaxRate that the device accepts,
// which an integer decimation brings down; else nearest, the device's rate closest to asked,
// from which a rational conversion is the only way.
uint32_t ChooseDeviceRate(uint32_t asked, const std::function<bool(uint32_t)>& accepts,
                          uint32_t nearest);

// Opens the PCM called name for capture. BadDevice when it cannot be opened (busy, gone, or
// badly configured), BadFormat when it cannot give this many channels of 16-bit samples at any
// rate, Failed when ALSA refuses the set-up otherwise; each reported to the ALSA message sink
// with ALSA's reason.
WaveInResult OpenAlsaPcm(const std::string& name, unsigned channels, uint32_t rate, AlsaPcm& pcm);

// Why the PCM does not open for the stream now; nothing when it does. The probe opens it without
// waiting and closes it again; an open that hangs (a file plugin waiting for the other end of
// its FIFO) is left to itself after wait.
std::optional<std::string> AlsaOpenFailure(const std::string& pcmName, snd_pcm_stream_t stream,
                                           std::chrono::milliseconds wait);

}  // namespace wavein
