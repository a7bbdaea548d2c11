/*
 * Maps result codes to fixed English phrases that the caller must not free; the switch has no
 * default, so the last return answers for a value outside the enumerators.
 */
#include "platform/wavein/WaveIn.h"

namespace wavein {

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

}  // namespace wavein
