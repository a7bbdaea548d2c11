// The tool's input as the tool reads it: a buffer's samples taken where the reads put them,
// across the reads' boundaries, and the ends that a file or a pipe can come to meanwhile.
#include "tools/WavInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "WavFixture.h"
#include "tests/support/ScratchFolder.h"
#include "tools/WavReader.h"

namespace {

constexpr std::size_t BufferFrames = audio::FramesPerBuffer;
constexpr std::size_t HeaderBytes = 44;

// Samples that differ from frame to frame and from one channel to the other, so that a frame
// out of place or a byte lost shows.
std::vector<int16_t> Counting(std::size_t frames) {
  return Frames(int64_t(frames), [](int64_t f) { return int16_t(f * 7 % 65521 - 32760); },
                [](int64_t f) { return int16_t(-(f * 13 % 65519) + 32759); });
}

// Every frame that Next gives, a buffer's worth at a time, each view on a sample's boundary.
std::vector<int16_t> NextAll(tools::WavReader& reader) {
  std::vector<int16_t> all;
  for (;;) {
    const std::span<const int16_t> read = reader.Next(BufferFrames);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(read.data()) % alignof(int16_t), 0u);
    all.insert(all.end(), read.begin(), read.end());
    if (read.size() < 2 * BufferFrames) return all;
  }
}

// Buffers of a file straddle the input's reads: after the 44 header bytes no read ends on a
// buffer's boundary, and each buffer is still the file's own.
TEST(WavInput, ReadsAFileInPlaceAcrossItsReads) {
  ScratchFolder folder;
  const std::vector<int16_t> samples = Counting(100 * BufferFrames + 123);
  WriteFile(folder.File("long.wav"), Wav(44100, samples));
  tools::WavInput input(folder.File("long.wav"));
  tools::WavReader reader(input.Stream(), input.Size());
  ASSERT_EQ(reader.Error(), "");
  EXPECT_EQ(NextAll(reader), samples);
  EXPECT_EQ(reader.Error(), "");
}

// Every frame that Read gives, in pieces of the frames given in turn.
std::vector<int16_t> ReadAllInPieces(tools::WavReader& reader,
                                     const std::vector<std::size_t>& pieces) {
  std::vector<int16_t> all;
  for (std::size_t turn = 0;; ++turn) {
    std::vector<int16_t> piece(2 * pieces[turn % pieces.size()]);
    const std::size_t frames = reader.Read(piece);
    all.insert(all.end(), piece.begin(), piece.begin() + std::ptrdiff_t(2 * frames));
    if (frames < piece.size() / 2) return all;
  }
}

// Reads of many buffers at once go from the file straight into their place, around the bytes
// that the input still holds from a smaller read before; each piece is still the file's own, to
// the end, and a file cut while read gives the frames it still held, then the error.
TEST(WavInput, LargeReadsGoStraightIntoTheirPlaceBetweenSmallOnes) {
  const std::vector<int16_t> samples = Counting(100 * BufferFrames + 123);
  const std::vector<std::vector<std::size_t>> patterns{
      {16 * BufferFrames}, {16 * BufferFrames, 1, BufferFrames}, {5 * BufferFrames + 3, 7}};
  for (const std::vector<std::size_t>& pieces : patterns) {
    SCOPED_TRACE(testing::PrintToString(pieces));
    ScratchFolder folder;
    WriteFile(folder.File("long.wav"), Wav(44100, samples));
    tools::WavInput input(folder.File("long.wav"));
    tools::WavReader reader(input.Stream(), input.Size());
    ASSERT_EQ(reader.Error(), "");
    EXPECT_EQ(ReadAllInPieces(reader, pieces), samples);
    EXPECT_EQ(reader.Error(), "");
    EXPECT_EQ(input.ReadError(), "");
  }
  ScratchFolder folder;
  const std::string path = folder.File("cut.wav");
  WriteFile(path, Wav(44100, samples));
  tools::WavInput input(path);
  tools::WavReader reader(input.Stream(), input.Size());
  ASSERT_EQ(reader.Error(), "");
  const std::size_t kept = 40 * BufferFrames * 4 + 2;
  std::filesystem::resize_file(path, HeaderBytes + kept);
  const std::size_t frames = kept / 4;
  EXPECT_EQ(ReadAllInPieces(reader, {16 * BufferFrames}),
            std::vector<int16_t>(samples.begin(), samples.begin() + 2 * frames));
  EXPECT_EQ(reader.Error(), "the file could not be read beyond frame " + std::to_string(frames));
}

// A file cut short after its reading began: the frames that it still held, then the error; a
// frame cut through is no frame.
TEST(WavInput, AFileCutWhileReadEndsAfterTheFramesItStillHeld) {
  const std::vector<int16_t> samples = Counting(64 * BufferFrames);
  for (const std::size_t kept : {std::size_t{300000}, std::size_t{300003}}) {
    SCOPED_TRACE(kept);
    ScratchFolder folder;
    const std::string path = folder.File("cut.wav");
    WriteFile(path, Wav(44100, samples));
    tools::WavInput input(path);
    tools::WavReader reader(input.Stream(), input.Size());
    ASSERT_EQ(reader.Error(), "");
    // Beyond the first read, which the header came with.
    std::filesystem::resize_file(path, HeaderBytes + kept);
    const std::size_t frames = kept / 4;
    EXPECT_EQ(NextAll(reader), std::vector<int16_t>(samples.begin(), samples.begin() + 2 * frames));
    EXPECT_EQ(reader.Error(), "the file could not be read beyond frame " + std::to_string(frames));
  }
}

// A pipe's reads end wherever its writer's writes did: here the first one a byte into the
// samples, which puts every sample after it off its boundary in the input's bytes. The samples
// are then copied to one, with the same values.
TEST(WavInput, APipeReadOffASampleBoundaryGivesTheSameSamples) {
  ScratchFolder folder;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Read and write: the FIFO has a writer before the input opens it, and the pipe keeps what
  // is written before it is read (three buffers fit in the pipe).
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::vector<int16_t> samples = Counting(3 * BufferFrames);
  const std::string file = Wav(44100, samples);
  const auto put = [writer](std::string_view bytes) {
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  };
  put(std::string_view(file).substr(0, HeaderBytes + 1));
  tools::WavInput input(fifo);
  ASSERT_EQ(input.Error(), "");
  tools::WavReader reader(input.Stream(), input.Size());
  ASSERT_EQ(reader.Error(), "");
  put(std::string_view(file).substr(HeaderBytes + 1));
  ::close(writer);
  EXPECT_EQ(NextAll(reader), samples);
  EXPECT_EQ(reader.Error(), "");
}

// A pipe of one page gives reads of at most a page, so that every buffer is joined from several
// reads, most of them ending inside a frame (the 44 header bytes put the frames off the page
// boundaries).
TEST(WavInput, APipeOfSmallReadsGivesEveryBufferWhole) {
  ScratchFolder folder;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::fcntl(writer, F_SETPIPE_SZ, 4096), 4096);
  const std::vector<int16_t> samples = Counting(20 * BufferFrames + 5);
  const std::string file = Wav(44100, samples);
  tools::WavInput input(fifo);
  ASSERT_EQ(input.Error(), "");
  // The writes wait for the reads: the pipe holds a page.
  std::thread writing([writer, &file] {
    for (std::string_view rest = file; !rest.empty();) {
      const ssize_t written = ::write(writer, rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(std::size_t(written));
    }
    ::close(writer);
  });
  tools::WavReader reader(input.Stream(), input.Size());
  EXPECT_EQ(reader.Error(), "");
  EXPECT_EQ(NextAll(reader), samples);
  EXPECT_EQ(reader.Error(), "");
  // What a fault left unread, so that the writer ends.
  input.Stream().ignore(std::numeric_limits<std::streamsize>::max());
  writing.join();
}

}  // namespace
