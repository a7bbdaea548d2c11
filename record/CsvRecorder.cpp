/*
 * Writes a text file line by line, flushing each line to the system before it counts as whole.
 * Open resets the counters and writes the header, Append adds lines and syncs at intervals, and
 * after a failed write both go through Close. wholeLines_ moves only after a complete flush, so
 * Append knows where to cut the file.
 */
#include "record/CsvRecorder.h"

#include <unistd.h>

#include <cerrno>

#include "record/CsvLine.h"
#include "record/RecordingFile.h"

namespace record {

CsvRecorder::~CsvRecorder() { (void)Close(); }

FileError CsvRecorder::Open(const std::string& path, uint32_t lineIntervalMs) {
  if (FileError error = Close()) return error;
  std::string openError;
  const int fd = OpenRecordingFile(path, &openError);
  if (fd < 0) return openError;
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    ::close(fd);
    return FileErrorMessage(error);
  }
  path_ = path;
  wholeLines_ = 0;
  lineIntervalMs_ = lineIntervalMs;
  unsyncedMs_ = 0;
  if (WriteLine(CsvHeader)) return std::nullopt;
  const std::string message = FileErrorMessage(errno);
  (void)Close();
  return message;
}

FileError CsvRecorder::Append(std::string_view line) {
  if (file_ == nullptr) return std::nullopt;
  if (!WriteLine(line)) {
    // The message is taken before Close, whose own calls may change errno; the cut comes after it,
    // since closing may still push out buffered bytes.
    const std::string message = FileErrorMessage(errno);
    (void)Close();  // the failed write is what the user needs to hear about
    // A disk that filled up part-way leaves the start of a line that was never counted as
    // saved.
    (void)::truncate(path_.c_str(), wholeLines_);
    return message;
  }
  FileError error;
  unsyncedMs_ += lineIntervalMs_;
  // At 250 ms a line, the eighth reaches 2000 and syncs; at 15000 ms every line does.
  if (unsyncedMs_ >= SyncSeconds * 1000) {
    unsyncedMs_ = 0;
    if (!SyncData(fileno(file_))) error = FileErrorMessage(errno);
  }
  if (!error && FileRemoved(fileno(file_))) error = RemovedFileMessage(path_);
  if (!error) return std::nullopt;
  (void)Close();
  return error;
}

FileError CsvRecorder::Close() {
  if (file_ == nullptr) return std::nullopt;
  int firstError = 0;
  auto note = [&firstError](bool failed) {
    if (failed && firstError == 0) firstError = errno;
  };
  // Flushing comes first because a sync covers only what the system already holds.
  note(std::fflush(file_) != 0);
  note(!SyncData(fileno(file_)));
  note(std::fclose(file_) != 0);
  file_ = nullptr;
  if (firstError != 0) return FileErrorMessage(firstError);
  return std::nullopt;
}

bool CsvRecorder::WriteLine(std::string_view line) {
  const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                       std::fputs("\r\n", file_) >= 0 && std::fflush(file_) == 0;
  if (written) wholeLines_ = std::ftell(file_);
  return written;
}

}  // namespace record
