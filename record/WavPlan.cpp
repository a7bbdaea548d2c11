/*
 * Computes the data size of a planned WAV recording and words the question that shows it.
 */
#include "record/WavPlan.h"

namespace record {

std::optional<uint32_t> PlannedBytes(uint32_t captureSeconds, uint32_t byteRate) {
  // At 176400 bytes per second 24347 s still fits, 24348 s does not.
  const uint64_t bytes = uint64_t{captureSeconds} * byteRate;
  if (bytes > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(bytes);
}

std::string WavSizeQuestion(uint32_t plannedBytes) {
  return "The size of the WAV file will be " + std::to_string(plannedBytes / 1024) + "kB. Proceed?";
}

}  // namespace record
