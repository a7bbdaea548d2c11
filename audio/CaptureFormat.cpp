/*
 * Fills the stereo 16-bit wave format for a sample rate: 44100 gives 4 bytes a frame and 176400
 * bytes a second.
 */
#include "audio/CaptureFormat.h"

namespace audio {

wavein::WaveFormat MakeWaveFormat(uint32_t sampleRate) {
  wavein::WaveFormat format;
  format.formatTag = 1;
  format.channels = Channels;
  format.samplesPerSec = sampleRate;
  format.avgBytesPerSec = sampleRate * Channels * BytesPerSample;
  format.blockAlign = Channels * BytesPerSample;
  format.bitsPerSample = BytesPerSample * 8;
  format.extraSize = 0;
  return format;
}

}  // namespace audio
