/*
 * Checks a capture format, puts a result into words and supplies the listing job of a backend that
 * defines none itself.
 */
#include "platform/wavein/WaveIn.h"

namespace wavein {

// 16-bit stereo passes only with a blockAlign of 4. avgBytesPerSec and extraSize are not compared,
// so a caller must not take them as checked.
bool IsInterleavedPcm16(const WaveFormat& format) {
  return format.formatTag == 1 && format.bitsPerSample == 16 && format.channels != 0 &&
         format.blockAlign == 2 * format.channels && format.samplesPerSec != 0;
}

const char* Describe(WaveInResult result) {
  switch (result) {
    case WaveInResult::Ok:
      return "no error";
    case WaveInResult::BadDevice:
      return "no such device";
    case WaveInResult::BadFormat:
      return "format not supported by the device";
    case WaveInResult::InvalidBuffer:
      return "invalid buffer";
    case WaveInResult::NotPrepared:
      return "buffer not prepared";
    case WaveInResult::StillQueued:
      return "buffer still queued";
    case WaveInResult::Failed:
      return "the sound system failed";
  }
  return "unknown result";
}

std::vector<ListingJob> WaveInBackend::ListingJobs() {
  return {[this] { return std::function<void()>([this] { Refresh(); }); }};
}

}  // namespace wavein
