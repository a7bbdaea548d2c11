#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "record/FileError.h"
#include "record/WavHeader.h"

namespace record {

// The file of a continual recording. Buffers go to the disk unbuffered as they complete; the
// header first states the planned sizes and, whatever way the recording ends, is rewritten to
// the bytes actually written, so the file never claims data it does not hold.
class WavRecorder {
 public:
  WavRecorder() = default;
  // A recorder dropped while open finishes its file.
  ~WavRecorder();
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // Creates the file (an existing one is replaced) and writes the header with the planned
  // sizes. "Integer overflow" when the planned size and the header do not fit in 32 bits; the
  // file is then created but left empty. On any failure nothing stays open. A file still open
  // is finished first.
  [[nodiscard]] FileError Open(const std::string& path, const WavLayout& layout,
                               uint32_t plannedBytes);
  // Writes the buffer, cut so that the data never grow beyond the planned size; adds nothing
  // once that size is reached or when no file is open. A failed write finishes the file with
  // what reached it and gives the write's message.
  [[nodiscard]] FileError Append(std::span<const uint8_t> buffer);
  // Ends the recording: sizes rewritten to the data on disk, the file synced and closed. Does
  // nothing when no file is open.
  [[nodiscard]] FileError Finish();

  bool IsOpen() const { return fd_ >= 0; }
  uint32_t PlannedBytes() const { return plannedBytes_; }
  uint32_t WrittenBytes() const { return writtenBytes_; }

 private:
  int fd_ = -1;
  WavLayout layout_;
  uint32_t plannedBytes_ = 0;
  uint32_t writtenBytes_ = 0;
};

}  // namespace record
