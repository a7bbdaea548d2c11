#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "record/FileError.h"
#include "record/WavHeader.h"

namespace record {

// The file of a continual recording. Buffers go to the system unbuffered as they complete, and
// after each one both size fields of the header are rewritten to the data now in the file: a
// file cut at any moment (a kill, a crash, a copy taken meanwhile) is a valid WAV of everything
// but the buffer in flight. Every SyncSeconds of recording the data are pushed to the disk, so
// a power cut loses at most that much.
class WavRecorder {
 public:
  WavRecorder() = default;
  // A recorder dropped while open finishes its file.
  ~WavRecorder();
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  static constexpr uint32_t SyncSeconds = 2;

  // Creates the file (an existing one is replaced; see OpenRecordingFile for the names refused)
  // and writes the header of an empty recording. "Integer overflow" when the planned size and the header do not fit in 32 bits; the
  // file is then created but left empty. On any failure nothing stays open. A file still open
  // is finished first.
  [[nodiscard]] FileError Open(const std::string& path, const WavLayout& layout,
                               uint32_t plannedBytes);
  // Writes the buffer, cut so that the data never grow beyond the planned size; adds nothing
  // once that size is reached or when no file is open. A failed write finishes the file with
  // what reached it and gives the write's message; so does a file found removed from its
  // folder when the data are synced (RemovedFileMessage).
  [[nodiscard]] FileError Append(std::span<const uint8_t> buffer);
  // Ends the recording: sizes rewritten to the data on disk, the file synced and closed. Does
  // nothing when no file is open.
  [[nodiscard]] FileError Finish();

  bool IsOpen() const { return fd_ >= 0; }
  uint32_t PlannedBytes() const { return plannedBytes_; }
  // Every planned byte is in the file.
  bool Complete() const { return writtenBytes_ == plannedBytes_; }
  uint32_t WrittenBytes() const { return writtenBytes_; }

 private:
  // Both size fields, rewritten in place.
  bool WriteSizes(uint32_t dataBytes);
  // Pushes the data to the disk; the file's message when it cannot be kept.
  FileError Sync();

  int fd_ = -1;
  std::string path_;
  WavLayout layout_;
  uint32_t unsyncedBytes_ = 0;
  uint32_t plannedBytes_ = 0;
  uint32_t writtenBytes_ = 0;
};

}  // namespace record
