#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "record/FileError.h"

namespace record {

// The file of a sampled recording: the header line, then one data line per tick, each ended by
// carriage return and line feed. Every line is handed to the system as it is written, so a line
// counted as saved is in the file even if the program dies, and a full disk shows at once; every
// SyncSeconds of recording the lines are pushed to the disk, so a power cut loses at most that
// much.
class CsvRecorder {
 public:
  CsvRecorder() = default;
  // A recorder dropped while open closes its file.
  ~CsvRecorder();
  CsvRecorder(const CsvRecorder&) = delete;
  CsvRecorder& operator=(const CsvRecorder&) = delete;

  static constexpr uint32_t SyncSeconds = 2;

  // Creates the file (an existing one is replaced; see OpenRecordingFile for the names refused)
  // and writes the header line; the data lines
  // will come every lineIntervalMs of recording. On failure nothing stays open. A file still
  // open is closed first.
  [[nodiscard]] FileError Open(const std::string& path, uint32_t lineIntervalMs);
  // Writes one data line (given without its line end). A failed write closes the file, cut back
  // to its last whole line, and gives the write's message; so does a file found removed from
  // its folder (RemovedFileMessage). Does nothing when no file is open.
  [[nodiscard]] FileError Append(std::string_view line);
  // Writes out what is left, syncs and closes. Does nothing when no file is open.
  [[nodiscard]] FileError Close();

  bool IsOpen() const { return file_ != nullptr; }

 private:
  bool WriteLine(std::string_view line);

  std::FILE* file_ = nullptr;
  std::string path_;
  long wholeLines_ = 0;  // bytes of the file up to the end of its last whole line
  uint32_t lineIntervalMs_ = 0;
  uint64_t unsyncedMs_ = 0;  // recording time whose lines may not be on the disk yet
};

}  // namespace record
