#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/InPlaceSource.h"

namespace tools {

// A WAV file of 16-bit stereo PCM at any rate, read frame by frame from its data chunk. Chunks
// other than "fmt " and "data" are skipped. The RIFF size is not trusted: streaming writers
// leave it wrong, and the chunk sizes tell the same more precisely. The bytes are read in order
// and never sought, so that a pipe reads as a file does.
class WavReader {
 public:
  // Reads the chunks up to the first sample of the data chunk. size: the bytes that the stream
  // holds, so that a data chunk cut short is known at once; none for a stream whose length shows
  // only at its end, whose data chunk is then read to that end.
  WavReader(std::istream& in, std::optional<uint64_t> size);

  // Why the file cannot be measured, naming the problem; empty when it can.
  const std::string& Error() const { return error_; }
  // Set when the data chunk's size cannot be right (shorter than its header says, or 0 where
  // more follows): it is read to the end of the file.
  const std::string& Warning() const { return warning_; }
  uint32_t SampleRate() const { return sampleRate_; }
  // The whole frames that the file holds, counted from the start of the data chunk; none for a
  // stream of unknown length.
  std::optional<uint64_t> Frames() const { return frames_; }

  // Reads up to frames frames, A (left) then B (right) sample of each: fewer only at the end of
  // the data. A file that ends before the frames that it holds sets Error(); a stream simply
  // ends. The samples hold until the next read; from a stream whose buffer gives bytes in place,
  // a buffer's worth of them are where the stream read them.
  std::span<const int16_t> Next(std::size_t frames);
  // Next, into samples (up to samples.size() / 2 frames); returns the frames read.
  std::size_t Read(std::span<int16_t> samples);

 private:
  std::string Open();
  bool AtEnd();
  std::string TakeFormat(uint32_t chunkSize);
  std::string TakeData(uint32_t chunkSize);
  // Reads what there is of count bytes; true when it was all of them.
  bool Take(char* bytes, uint64_t count);
  bool Skip(uint64_t count);
  std::span<const char> TakeSampleBytes(uint64_t count);
  // Counts the frames in bytes taken of the wanted frames; returns them.
  std::size_t Taken(uint64_t wanted, uint64_t bytes);

  std::istream& in_;
  InPlaceSource* const inPlace_;  // the stream's buffer, when it gives bytes in place
  bool sized_;
  uint64_t remaining_;  // bytes of the stream not yet taken; as many as can be for a stream
  uint32_t sampleRate_ = 0;
  std::optional<uint64_t> frames_;
  uint64_t framesTaken_ = 0;
  uint64_t framesLeft_ = 0;
  std::string error_;
  std::string warning_;
  std::vector<char> bytes_;
  std::vector<int16_t> samples_;
};

}  // namespace tools
