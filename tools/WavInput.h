#pragma once

#include <condition_variable>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>
#include <thread>

#include "tools/InPlaceSource.h"

// The bytes of a WAV file from a file descriptor, counted as they are taken. A thread reads
// ahead into a small ring of chunks while the bytes already read are measured, so that the
// kernel's copy of the file and the measuring overlap. A failing read ends the bytes like the
// end of the file does, and keeps its errno for the message.
class DescriptorBuffer : public std::streambuf, public InPlaceSource {
 public:
  // Chunks large enough that a long file is read in few calls; few enough of them that the
  // ring stays in the cache that the two threads share.
  static constexpr std::size_t ChunkBytes = 256 * 1024;
  static constexpr std::size_t ChunkCount = 4;
  static constexpr std::size_t Batch = 3;
  // The most bytes that can have been read beyond those taken.
  static constexpr std::size_t MostAhead = ChunkBytes * ChunkCount;

  DescriptorBuffer() = default;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  // Stops the reading thread, even one waiting on a pipe whose writer never ends.
  ~DescriptorBuffer() override;

  // Takes the descriptor; it is closed with the buffer unless it is standard input.
  void Attach(int fd) { fd_ = fd; }
  // One read into the empty buffer before reading ahead begins, without waiting when the
  // descriptor does not wait: the read's own result (0 at the end, -1 with errno when nothing
  // could be read).
  long FillOnce();
  std::span<const char> TakeInPlace(std::size_t count) override;

  uint64_t BytesRead() const { return bytesRead_; }
  int ReadError() const { return readError_; }

 protected:
  int_type underflow() override;

 private:
  // On a page boundary: the kernel copies into a misaligned buffer at half the speed. The bytes
  // that TakeInPlace still lacks at the end of one chunk are moved to just before the next
  // chunk's data, which they then run into.
  struct alignas(4096) Chunk {
    char before[MostInPlace];
    char data[ChunkBytes];
  };
  // What one read into a chunk gave: its count as read() returns it, and errno with -1.
  struct Filled {
    long count = 0;
    int error = 0;
  };

  // The next chunk after the current one, the bytes still held moved ahead of it: false when it
  // brought none (the end, or a failing read).
  bool Advance();
  bool StartReading();
  void ReadAhead(uint64_t next);
  // Until the descriptor has bytes or its end: false when the reading is stopped meanwhile.
  bool AwaitBytes() const;
  long ReadInto(char* into) const;

  int fd_ = -1;
  std::unique_ptr<Chunk[]> chunks_ = std::make_unique_for_overwrite<Chunk[]>(ChunkCount);
  uint64_t received_ = 0;  // chunks taken from the ring; the last of them is the current one
  uint64_t bytesRead_ = 0;
  int readError_ = 0;
  bool ended_ = false;

  std::thread reader_;
  // Set for a descriptor whose read can wait for ever (a pipe's writer may never write): the
  // reading thread waits on it and on this, which stops it.
  int stopFd_ = -1;
  std::mutex mutex_;
  std::condition_variable chunkFilled_;
  std::condition_variable chunkFreed_;
  // Under the mutex: the chunks that the reading thread has filled, those that this side has
  // given back, and the results of the filled ones.
  uint64_t filled_ = 0;
  uint64_t released_ = 0;
  uint64_t wanted_ = 0;
  bool readDone_ = false;
  Filled results_[ChunkCount];
  bool stop_ = false;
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
