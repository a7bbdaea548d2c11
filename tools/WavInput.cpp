#include "tools/WavInput.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

std::string Reason(int error) { return std::strerror(error); }

// What a name that is not to be read is, for the message; empty for what can be read.
std::string Refused(mode_t mode) {
  if (S_ISDIR(mode)) return Reason(EISDIR);
  if (S_ISCHR(mode)) return "a character device, not a WAV file";
  if (S_ISBLK(mode)) return "a block device, not a WAV file";
  if (S_ISSOCK(mode)) return "a socket, not a WAV file";
  return {};
}

}  // namespace

DescriptorBuffer::~DescriptorBuffer() {
  if (reader_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    chunkFreed_.notify_one();
    if (stopFd_ >= 0) ::eventfd_write(stopFd_, 1);
    reader_.join();
  }
  if (stopFd_ >= 0) ::close(stopFd_);
  if (fd_ > STDIN_FILENO) ::close(fd_);
}

long DescriptorBuffer::ReadInto(char* into) const {
  ssize_t count = 0;
  do {
    count = ::read(fd_, into, ChunkBytes);
  } while (count < 0 && errno == EINTR);
  return long(count);
}

long DescriptorBuffer::FillOnce() {
  char* const data = chunks_[0].data;
  const long count = ReadInto(data);
  if (count > 0) {
    setg(data, data, data + count);
    bytesRead_ += uint64_t(count);
    filled_ = received_ = 1;
  }
  return count;
}

std::span<const char> DescriptorBuffer::TakeInPlace(std::size_t count) {
  while (std::size_t(egptr() - gptr()) < count && Advance()) {
  }
  const std::span<const char> taken(gptr(), std::min(count, std::size_t(egptr() - gptr())));
  gbump(int(taken.size()));
  return taken;
}

DescriptorBuffer::int_type DescriptorBuffer::underflow() {
  if (gptr() == egptr() && !Advance()) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

bool DescriptorBuffer::Advance() {
  if (fd_ < 0 || ended_) return false;
  // Fewer than MostInPlace: more are wanted only for a TakeInPlace that they fall short of.
  const std::size_t held = std::size_t(egptr() - gptr());
  char* const data = chunks_[received_ % ChunkCount].data;
  char* const start = data - held;
  // The reading thread writes only chunks' data, so this chunk's place before it is free even
  // while the chunk is being filled.
  if (held > 0) std::memcpy(start, gptr(), held);
  setg(start, start, data);
  if (!StartReading()) return false;
  Filled result;
  {
    std::unique_lock lock(mutex_);
    released_ = received_;
    chunkFreed_.notify_one();
    if (filled_ == received_) {
      wanted_ = received_ + (stopFd_ >= 0 ? 1 : Batch);
      chunkFilled_.wait(lock, [this] { return filled_ >= wanted_ || readDone_; });
    }
    result = results_[received_ % ChunkCount];
  }
  ++received_;
  if (result.count <= 0) {
    ended_ = true;
    readError_ = result.error;
    return false;
  }
  bytesRead_ += uint64_t(result.count);
  setg(start, start, data + result.count);
  return true;
}

bool DescriptorBuffer::StartReading() {
  if (reader_.joinable()) return true;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 ||
      (!S_ISREG(info.st_mode) && (stopFd_ = ::eventfd(0, EFD_CLOEXEC)) < 0)) {
    ended_ = true;
    readError_ = errno;
    return false;
  }
  // Signals stay the main thread's, as they were before there was a second one.
  sigset_t all;
  sigset_t kept;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &kept);
  try {
    reader_ = std::thread(&DescriptorBuffer::ReadAhead, this, filled_);
  } catch (const std::system_error& failure) {
    ended_ = true;
    readError_ = failure.code().value();
  }
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  return !ended_;
}

void DescriptorBuffer::ReadAhead(uint64_t next) {
  for (;; ++next) {
    {
      std::unique_lock lock(mutex_);
      chunkFreed_.wait(lock, [&] { return stop_ || next < released_ + ChunkCount; });
      if (stop_) return;
    }
    if (stopFd_ >= 0 && !AwaitBytes()) return;
    Filled result{ReadInto(chunks_[next % ChunkCount].data), 0};
    if (result.count < 0) result.error = errno;
    bool wanted = false;
    {
      const std::lock_guard lock(mutex_);
      results_[next % ChunkCount] = result;
      filled_ = next + 1;
      readDone_ = result.count <= 0;
      wanted = filled_ >= wanted_ || readDone_;
    }
    if (wanted) chunkFilled_.notify_one();
    if (result.count <= 0) return;
  }
}

bool DescriptorBuffer::AwaitBytes() const {
  pollfd both[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  while (::poll(both, 2, -1) < 0 && errno == EINTR) {
  }
  return both[1].revents == 0;
}

WavInput::WavInput(const std::string& path) {
  if (path == "-") {
    name_ = "standard input";
    OpenStandardInput();
  } else {
    name_ = path;
    OpenNamed(path);
  }
}

std::string WavInput::ReadError() const {
  return buffer_.ReadError() == 0 ? std::string() : Reason(buffer_.ReadError());
}

void WavInput::OpenStandardInput() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) {
    error_ = "cannot read: " + Reason(errno);
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    error_ = Reason(EISDIR);
    return;
  }
  if (::isatty(STDIN_FILENO) == 1) {
    error_ = "a terminal: pipe a WAV file to it, as in 'sox IN -t wav - | kalvinta-measure -'";
    return;
  }
  if (S_ISREG(info.st_mode)) {
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    size_ = uint64_t(info.st_size - (at > 0 && at <= info.st_size ? at : 0));
  }
  buffer_.Attach(STDIN_FILENO);
}

void WavInput::OpenNamed(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error_ = "cannot open: " + Reason(errno);
    return;
  }
  if (error_ = Refused(info.st_mode); !error_.empty()) return;
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error_ = "cannot open: " + Reason(errno);
    return;
  }
  buffer_.Attach(fd);
  // The name may have changed hands between the look and the open.
  if (::fstat(fd, &info) != 0) {
    error_ = "cannot open: " + Reason(errno);
    return;
  }
  if (error_ = Refused(info.st_mode); !error_.empty()) return;
  if (S_ISFIFO(info.st_mode)) {
    // A FIFO that no one writes to reads as ended at once; one whose writer has written
    // nothing yet would wait.
    const long count = buffer_.FillOnce();
    if (count == 0) {
      error_ = "a FIFO with no writer: start the writer first, or pipe the file to '-'";
      return;
    }
    if (count < 0 && errno != EAGAIN) {
      error_ = "cannot read: " + Reason(errno);
      return;
    }
  } else {
    size_ = uint64_t(info.st_size);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}
