#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <memory>

#include "tools/InPlaceSource.h"

namespace tools {

// The bytes of a WAV file from a file descriptor, counted as they are read. A failing read ends
// the bytes like the end of the file does, and keeps its errno for the message.
class DescriptorBuffer : public std::streambuf, public InPlaceSource {
 public:
  DescriptorBuffer() = default;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  ~DescriptorBuffer() override;

  // Takes the descriptor; it is closed with the buffer unless it is standard input.
  void Attach(int fd) { fd_ = fd; }
  // One read into the empty buffer, without waiting when the descriptor does not wait: the
  // read's own result (0 at the end, -1 with errno when nothing could be read).
  long FillOnce();
  std::span<const char> TakeInPlace(std::size_t count) override;

  uint64_t BytesRead() const { return bytesRead_; }
  int ReadError() const { return readError_; }

 protected:
  int_type underflow() override;
  // What the buffer holds, then the rest of a large read straight into the reader's memory (and
  // from then on the whole of each, the buffer being empty); small reads through the buffer.
  std::streamsize xsgetn(char* into, std::streamsize count) override;

 private:
  // One read, again when a signal interrupts it, counted.
  long ReadInto(char* into, std::size_t room);

  int fd_ = -1;
  // Large, so that a long file is read in few calls, and on a page boundary: the kernel copies
  // into a misaligned buffer at half the speed. The bytes that TakeInPlace still lacks at the
  // end of one read are moved to just before the data, where the next read follows them.
  static constexpr std::size_t Capacity = 256 * 1024;
  struct alignas(4096) Bytes {
    char before[MostInPlace];
    char data[Capacity];
  };
  std::unique_ptr<Bytes> bytes_ = std::make_unique<Bytes>();
  uint64_t bytesRead_ = 0;
  int readError_ = 0;
};

// The file that kalvinta-measure is given, or standard input for "-". A name is looked at before
// it is opened, so that a device is never opened at all and a FIFO without a writer is told
// rather than waited on; anything but a regular file, a FIFO or (for standard input) a pipe is
// refused with what it is.
class WavInput {
 public:
  explicit WavInput(const std::string& path);

  // How the input is named in messages.
  const std::string& Name() const { return name_; }
  // Why it cannot be read; empty when it can.
  const std::string& Error() const { return error_; }
  std::istream& Stream() { return stream_; }
  // The bytes a regular file holds from where reading starts; none for a pipe or a FIFO, whose
  // length shows only at their end.
  std::optional<uint64_t> Size() const { return size_; }
  uint64_t BytesRead() const { return buffer_.BytesRead(); }
  // Why reading stopped early, "" when it ran to the end.
  std::string ReadError() const;

 private:
  void OpenStandardInput();
  void OpenNamed(const std::string& path);

  std::string name_;
  std::string error_;
  std::optional<uint64_t> size_;
  DescriptorBuffer buffer_;
  std::istream stream_{&buffer_};
};

}  // namespace tools
