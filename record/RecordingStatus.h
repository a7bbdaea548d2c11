#pragma once

#include <cstdint>
#include <string>

namespace record {

// The status bar's texts of a continual recording: while it runs, the recorded time of the
// planned time and the file's size; after it, what the file holds.

// "Recording 3 s of 10 s, 516 kB": whole seconds of data written, the data's size in kB.
std::string WavProgressText(uint32_t writtenBytes, uint32_t plannedBytes, uint32_t byteRate);
// "Saved 441000 frames".
std::string SavedFramesText(uint32_t frames);
// "ended 0.3 s short: the input delivered too little", the missing time rounded up to a tenth
// of a second, so that a shortfall never reads as none.
std::string ShortfallText(uint32_t missingBytes, uint32_t byteRate, char decimalSeparator);
// The text, followed by ", frames lost: n" when the device lost any.
std::string WithLostFrames(std::string text, uint64_t lostFrames);

}  // namespace record
