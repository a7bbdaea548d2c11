#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

// A WAV file of 16-bit stereo PCM at any rate, read frame by frame from its data chunk. Chunks
// other than "fmt " and "data" are skipped. The RIFF size is not trusted: streaming writers
// leave it wrong, and the chunk sizes tell the same more precisely.
class WavReader {
 public:
  // Reads the chunks up to the first sample of the data chunk; the stream must be seekable, so
  // that a data chunk cut short is known at once.
  explicit WavReader(std::istream& in);

  // Why the file cannot be measured, naming the problem; empty when it can.
  const std::string& Error() const { return error_; }
  // Set when the data chunk is shorter than its header says: it is read to the end of the file.
  const std::string& Warning() const { return warning_; }
  uint32_t SampleRate() const { return sampleRate_; }
  // The whole frames that the file holds, counted from the start of the data chunk.
  uint64_t Frames() const { return frames_; }

  // Reads up to samples.size() / 2 frames, A (left) then B (right) sample of each, and returns
  // how many it read: fewer only at the end of the data. A failing read sets Error().
  std::size_t Read(std::span<int16_t> samples);

 private:
  std::string Open();
  std::string TakeFormat(uint32_t chunkSize);
  std::string TakeData(uint32_t chunkSize);
  bool Take(char* bytes, uint64_t count);
  bool Skip(uint64_t count);

  std::istream& in_;
  uint64_t remaining_ = 0;  // bytes of the stream not yet taken
  uint32_t sampleRate_ = 0;
  uint64_t frames_ = 0;
  uint64_t framesLeft_ = 0;
  std::string error_;
  std::string warning_;
  std::vector<char> bytes_;
};
