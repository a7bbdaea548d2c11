#include "record/WavRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "record/RecordingFile.h"
#include "record/WavPlan.h"

namespace record {

namespace {

// Writes until every byte is out or the system refuses; errno then tells why.
std::size_t WriteAll(int fd, const uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = ::write(fd, data + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0) errno = EIO;
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  return done;
}

// Both size fields lie in the header's bytes 4 to 43 (the RIFF size at 4, the data size at 40),
// written again in one write: a kill or a copy never finds one field updated and not the other.
constexpr off_t SizesFrom = 4;

}  // namespace

WavRecorder::~WavRecorder() { (void)Finish(); }

FileError WavRecorder::Open(const std::string& path, const WavLayout& layout,
                            uint32_t plannedBytes) {
  if (FileError error = Finish()) return error;
  std::string openError;
  const int fd = OpenRecordingFile(path, &openError);
  if (fd < 0) return openError;
  if (plannedBytes > UINT32_MAX - WavHeaderSize) {
    ::close(fd);
    return IntegerOverflowMessage;
  }
  const WavHeaderBytes header = SerializeWavHeader(layout, WavHeaderSize - 8, 0);
  if (WriteAll(fd, header.data(), header.size()) != header.size()) {
    const int writeError = errno;
    ::close(fd);
    return FileErrorMessage(writeError);
  }
  fd_ = fd;
  path_ = path;
  layout_ = layout;
  plannedBytes_ = plannedBytes;
  writtenBytes_ = 0;
  unsyncedBytes_ = 0;
  return std::nullopt;
}

FileError WavRecorder::Append(std::span<const uint8_t> buffer) {
  if (fd_ < 0) return std::nullopt;
  const std::size_t wanted = std::min<std::size_t>(buffer.size(), plannedBytes_ - writtenBytes_);
  if (wanted == 0) return std::nullopt;
  const std::size_t written = WriteAll(fd_, buffer.data(), wanted);
  const int writeError = errno;
  writtenBytes_ += static_cast<uint32_t>(written);
  unsyncedBytes_ += static_cast<uint32_t>(written);
  FileError error;
  if (written != wanted) {
    error = FileErrorMessage(writeError);
  } else if (!WriteSizes(writtenBytes_)) {
    error = FileErrorMessage(errno);
  } else if (unsyncedBytes_ >= SyncSeconds * layout_.ByteRate()) {
    error = Sync();
  }
  if (!error) return std::nullopt;
  (void)Finish();  // the failed write is what the user needs to hear about
  return error;
}

bool WavRecorder::WriteSizes(uint32_t dataBytes) {
  const WavHeaderBytes header = SerializeWavHeader(layout_, dataBytes + WavHeaderSize - 8,
                                                   dataBytes);
  const auto length = static_cast<std::size_t>(WavHeaderSize - SizesFrom);
  return ::pwrite(fd_, header.data() + SizesFrom, length, SizesFrom) == ssize_t(length);
}

FileError WavRecorder::Sync() {
  unsyncedBytes_ = 0;
  if (!SyncData(fd_)) return FileErrorMessage(errno);
  if (FileRemoved(fd_)) return RemovedFileMessage(path_);
  return std::nullopt;
}

FileError WavRecorder::Finish() {
  if (fd_ < 0) return std::nullopt;
  int firstError = 0;
  auto note = [&firstError](bool failed) {
    if (failed && firstError == 0) firstError = errno;
  };
  // A write cut short can end inside a frame; readers want whole frames.
  const uint32_t frameBytes = std::max<uint32_t>(layout_.BlockAlign(), 1);
  const uint32_t wholeBytes = writtenBytes_ - writtenBytes_ % frameBytes;
  if (wholeBytes != writtenBytes_) note(::ftruncate(fd_, WavHeaderSize + wholeBytes) != 0);
  writtenBytes_ = wholeBytes;

  note(!WriteSizes(wholeBytes));
  note(!SyncData(fd_));
  note(::close(fd_) != 0);
  fd_ = -1;
  if (firstError != 0) return FileErrorMessage(firstError);
  return std::nullopt;
}

}  // namespace record
