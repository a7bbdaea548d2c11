/*
 * Opens a WAV file or standard input and serves its bytes through a stream buffer. WavInput checks
 * what kind of file it was given, keeps an error text or a size, and attaches the descriptor to
 * its DescriptorBuffer. Bytes leave that buffer through underflow, xsgetn or TakeInPlace, which
 * share one set of get pointers and can therefore be mixed. Once one of them has stored the errno
 * of a failing read, none of them reads again.
 */
#include "tools/WavInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tools {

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
  // Spares standard input and also the -1 of a buffer that was never attached.
  if (fd_ > STDIN_FILENO) ::close(fd_);
}

long DescriptorBuffer::ReadInto(char* into, std::size_t room) {
  ssize_t count = 0;
  do {
    count = ::read(fd_, into, room);
  } while (count < 0 && errno == EINTR);
  if (count > 0) bytesRead_ += uint64_t(count);
  return long(count);
}

long DescriptorBuffer::FillOnce() {
  const long count = ReadInto(bytes_->data, Capacity);
  // With nothing read the get area stays empty, so a later call can try again.
  if (count > 0) setg(bytes_->data, bytes_->data, bytes_->data + count);
  return count;
}

std::span<const char> DescriptorBuffer::TakeInPlace(std::size_t count) {
  auto held = [this] { return std::size_t(egptr() - gptr()); };
  if (held() < count && fd_ >= 0 && readError_ == 0) {
    // The held bytes are moved to end where data begins, so that the next read continues them
    // without a gap: with 100 held and 300 wanted, start is data - 100. They have to fit into
    // before, so count must not exceed MostInPlace.
    char* start = bytes_->data - held();
    if (held() > 0) std::memmove(start, gptr(), held());
    // Set only after the move, since gptr() and held() describe the old place until then.
    setg(start, start, bytes_->data);
    char* const end = bytes_->data + Capacity;
    while (held() < count) {
      const long got = ReadInto(egptr(), std::size_t(end - egptr()));
      if (got < 0) readError_ = errno;
      if (got <= 0) break;
      setg(start, start, egptr() + got);
    }
  }
  // Shorter than count at the end or after a failure. The span points into the buffer, so it holds
  // only until a later read refills it.
  const std::span<const char> taken(gptr(), std::min(count, held()));
  gbump(int(taken.size()));
  return taken;
}

DescriptorBuffer::int_type DescriptorBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd_ < 0 || readError_ != 0) return traits_type::eof();
  const long count = FillOnce();
  if (count < 0) readError_ = errno;
  if (count <= 0) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

std::streamsize DescriptorBuffer::xsgetn(char* into, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    // Held bytes come first in each round, which keeps the order when a large read then goes past
    // the buffer.
    const std::streamsize held = egptr() - gptr();
    if (held > 0) {
      const std::streamsize part = std::min(held, count - done);
      std::memcpy(into + done, gptr(), std::size_t(part));
      gbump(int(part));
      done += part;
    } else if (count >= std::streamsize{MostInPlace}) {
      if (fd_ < 0 || readError_ != 0) break;
      const long got = ReadInto(into + done, std::size_t(count - done));
      if (got < 0) readError_ = errno;
      if (got <= 0) break;
      done += got;
    } else if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
      break;
    }
  }
  return done;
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
    // Whoever had the descriptor before may have read part of the file: at 200 of 1000 bytes, 800
    // remain.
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
  // Attached before the checks below, so that the buffer closes the descriptor on their early
  // returns too.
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
    // A read of 0 here means no writer has the FIFO open, which is told apart from EAGAIN, where
    // one has it open but has written nothing.
    if (count == 0) {
      error_ = "a FIFO with no writer: start the writer first, or pipe the file to '-'";
      return;
    }
    // EAGAIN is no error: O_NONBLOCK is cleared below, and later reads then wait for the writer.
    if (count < 0 && errno != EAGAIN) {
      error_ = "cannot read: " + Reason(errno);
      return;
    }
  } else {
    size_ = uint64_t(info.st_size);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

}  // namespace tools
