#include "record/WavRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

}  // namespace

WavRecorder::~WavRecorder() { (void)Finish(); }

FileError WavRecorder::Open(const std::string& path, const WavLayout& layout,
                            uint32_t plannedBytes) {
  if (FileError error = Finish()) return error;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return FileErrorMessage(errno);
  if (plannedBytes > UINT32_MAX - WavHeaderSize) {
    ::close(fd);
    return IntegerOverflowMessage;
  }
  const WavHeaderBytes header =
      SerializeWavHeader(layout, plannedBytes + WavHeaderSize - 8, plannedBytes);
  if (WriteAll(fd, header.data(), header.size()) != header.size()) {
    const int writeError = errno;
    ::close(fd);
    return FileErrorMessage(writeError);
  }
  fd_ = fd;
  layout_ = layout;
  plannedBytes_ = plannedBytes;
  writtenBytes_ = 0;
  return std::nullopt;
}

FileError WavRecorder::Append(std::span<const uint8_t> buffer) {
  if (fd_ < 0) return std::nullopt;
  const std::size_t wanted = std::min<std::size_t>(buffer.size(), plannedBytes_ - writtenBytes_);
  const std::size_t written = WriteAll(fd_, buffer.data(), wanted);
  writtenBytes_ += static_cast<uint32_t>(written);
  if (written == wanted) return std::nullopt;
  const std::string message = FileErrorMessage(errno);
  (void)Finish();  // the failed write is what the user needs to hear about
  return message;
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

  const WavHeaderBytes header =
      SerializeWavHeader(layout_, wholeBytes + WavHeaderSize - 8, wholeBytes);
  note(::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()));
  // Special files such as /dev/null cannot be synced; that loses nothing.
  note(::fsync(fd_) != 0 && errno != EINVAL);
  note(::close(fd_) != 0);
  fd_ = -1;
  if (firstError != 0) return FileErrorMessage(firstError);
  return std::nullopt;
}

}  // namespace record
