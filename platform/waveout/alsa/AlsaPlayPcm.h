#pragma once

#include <cstddef>
#include <string>

#include "platform/wavein/alsa/AlsaPcm.h"
#include "platform/waveout/WaveOut.h"

namespace waveout {

// An ALSA playback PCM, non-blocking, set up for interleaved signed 16-bit little-endian frames
// at the rate asked (through ALSA's plug layer where the device itself has another), with a
// small ring of its own: the gaplessness comes from the buffers the caller keeps queued, and a
// change of the signal is heard soon.
struct AlsaPlayPcm {
  static constexpr std::size_t WantedPeriodFrames = 1024;
  static constexpr unsigned Periods = 4;

  wavein::AlsaPcmHandle handle;
  std::size_t periodFrames = 0;
  std::size_t bufferFrames = 0;
};

// Opens the PCM called name for playback. BadDevice when it cannot be opened (busy, gone, or
// badly configured), BadFormat when it cannot play this many channels of 16-bit samples at
// this rate, Failed when ALSA refuses the set-up otherwise; each reported to the ALSA message
// sink with ALSA's reason.
WaveOutResult OpenAlsaPlayPcm(const std::string& name, const PlayFormat& format, AlsaPlayPcm& pcm);

}  // namespace waveout
