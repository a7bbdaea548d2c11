/*
 * Builds status texts from byte and frame counts, keeping no state; times are bytes divided by the
 * byte rate, where a zero rate counts as 1 to keep the division valid.
 */
#include "record/RecordingStatus.h"

namespace record {

std::string WavProgressText(uint32_t writtenBytes, uint32_t plannedBytes, uint32_t byteRate) {
  const uint32_t rate = byteRate == 0 ? 1 : byteRate;
  return "Recording " + std::to_string(writtenBytes / rate) + " s of " +
         std::to_string(plannedBytes / rate) + " s, " + std::to_string(writtenBytes / 1024) +
         " kB";
}

std::string SavedFramesText(uint32_t frames) {
  return "Saved " + std::to_string(frames) + " frames";
}

std::string ShortfallText(uint32_t missingBytes, uint32_t byteRate, char decimalSeparator) {
  const uint64_t rate = byteRate == 0 ? 1 : byteRate;
  // Adding rate - 1 rounds up: 44100 bytes at 176400 a second give 617399 / 176400 = 3, shown as
  // 0.3.
  const uint64_t tenths = (uint64_t{missingBytes} * 10 + rate - 1) / rate;
  return "ended " + std::to_string(tenths / 10) + decimalSeparator +
         std::to_string(tenths % 10) + " s short: the input delivered too little";
}

std::string WithLostFrames(std::string text, uint64_t lostFrames) {
  if (lostFrames != 0) text += ", frames lost: " + std::to_string(lostFrames);
  return text;
}

}  // namespace record
