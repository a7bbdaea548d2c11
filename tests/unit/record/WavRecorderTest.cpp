/*
 * Checks the size plan of a WAV recording and the recorder that writes it, mostly by reading the
 * file back. The plan turns seconds and a byte rate into a byte count that must fit 32 bits. The
 * recorder takes that count on Open, accepts buffers through Append and ends on Finish, on
 * destruction or on a failed write. Numbered buffers make a lost or swapped buffer show in the
 * data, and a shared check compares the header with the file's size and with soxi's reading.
 */
#include "record/WavRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <span>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "record/RecordingFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Soxi.h"
#include "record/WavPlan.h"

using namespace record;
namespace {

constexpr std::size_t BufferBytes = 16384;
constexpr WavLayout Stereo44k1{44100, 2, 16};

// A buffer whose bytes tell which buffer and which position they come from.
std::vector<uint8_t> NumberedBuffer(int number) {
  std::vector<uint8_t> buffer(BufferBytes);
  // 37 is odd, so numbers 0 to 255 each start with a different byte. The count wraps after 255, so
  // the pattern repeats every 256 bytes.
  std::iota(buffer.begin(), buffer.end(), static_cast<uint8_t>(number * 37));
  return buffer;
}

uint32_t U32At(const std::string& bytes, std::size_t offset) {
  uint32_t value = 0;
  // WAV stores numbers lowest byte first. The cast to uint8_t comes before the widening, or a byte
  // above 127 would be sign-extended where char is signed.
  for (std::size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
  return value;
}

// What sox's soxi, a reader no one here wrote, finds in the file's header.
// The file is a WAV of the capture format whose header states exactly the data it holds.
void ExpectTrueWav(const std::string& path, uint32_t dataBytes) {
  const std::string bytes = ReadWholeFile(path);
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(bytes.size(), WavHeaderSize + dataBytes);
  // The RIFF size leaves out its own 8 leading bytes, so it is 36 of the 44 header bytes plus the
  // data.
  EXPECT_EQ(U32At(bytes, 4), 36 + dataBytes);
  EXPECT_EQ(U32At(bytes, 40), dataBytes);
  EXPECT_EQ(Soxi("-r", path), "44100");
  EXPECT_EQ(Soxi("-c", path), "2");
  EXPECT_EQ(Soxi("-b", path), "16");
  EXPECT_EQ(Soxi("-s", path), std::to_string(dataBytes / 4));
}

TEST(WavPlan, OneSecondAt44k1) {
  const std::optional<uint32_t> planned = PlannedBytes(1, Stereo44k1.ByteRate());
  ASSERT_EQ(planned, 176400u);
  EXPECT_EQ(WavSizeQuestion(*planned), "The size of the WAV file will be 172kB. Proceed?");
}

TEST(WavPlan, IntegerOverflowBeyond32Bits) {
  // 2^32 is 4294967296: 24347 s stay 156496 bytes below it, and one second more, 176400 bytes,
  // passes it.
  EXPECT_EQ(PlannedBytes(24347, 176400), 4294810800u);
  EXPECT_EQ(PlannedBytes(24348, 176400), std::nullopt);
  EXPECT_EQ(PlannedBytes(405 * 60, 176400), 4286520000u);
  EXPECT_EQ(PlannedBytes(406 * 60, 176400), std::nullopt);
  EXPECT_EQ(PlannedBytes(599940, 8000), std::nullopt);  // 9999 min at 2000 Hz
}

TEST(WavRecorder, FullRecordingIsTheBuffersCutAtThePlannedSize) {
  ScratchFolder folder;
  const std::string path = folder.File("full.wav");
  std::FILE* older = std::fopen(path.c_str(), "wb");
  ASSERT_NE(older, nullptr);
  // The older file is longer than the 176444 bytes to come, so a tail left by an Open that does
  // not empty it would show in the size.
  std::fputs(std::string(300000, 'x').c_str(), older);
  std::fclose(older);

  WavRecorder recorder;
  const uint32_t planned = *PlannedBytes(1, Stereo44k1.ByteRate());
  ASSERT_EQ(recorder.Open(path, Stereo44k1, planned), std::nullopt);
  std::string expected;
  // Ten buffers hold 163840 bytes, so the eleventh is cut after 12560 and the last two add
  // nothing, yet each Append still reports success.
  for (int number = 0; number < 13; ++number) {  // two more than the planned size needs
    const std::vector<uint8_t> buffer = NumberedBuffer(number);
    ASSERT_EQ(recorder.Append(buffer), std::nullopt);
    expected.append(buffer.begin(), buffer.end());
  }
  EXPECT_EQ(recorder.WrittenBytes(), planned);
  ASSERT_EQ(recorder.Finish(), std::nullopt);
  EXPECT_FALSE(recorder.IsOpen());

  ExpectTrueWav(path, planned);
  EXPECT_EQ(ReadWholeFile(path).substr(WavHeaderSize), expected.substr(0, planned));
}

TEST(WavRecorder, EarlyEndStatesWhatWasWritten) {
  ScratchFolder folder;
  const std::string stopped = folder.File("stopped.wav");
  const std::string dropped = folder.File("dropped.wav");
  {
    WavRecorder recorder;
    ASSERT_EQ(recorder.Open(stopped, Stereo44k1, 176400), std::nullopt);
    for (int number = 0; number < 3; ++number) {
      ASSERT_EQ(recorder.Append(NumberedBuffer(number)), std::nullopt);
    }
    ASSERT_EQ(recorder.Finish(), std::nullopt);
  }
  ExpectTrueWav(stopped, 3 * BufferBytes);
  {
    // No Finish here: the recorder is destroyed at the end of the block, and the file must be
    // complete all the same.
    WavRecorder programEnding;
    ASSERT_EQ(programEnding.Open(dropped, Stereo44k1, 176400), std::nullopt);
    ASSERT_EQ(programEnding.Append(NumberedBuffer(0)), std::nullopt);
  }
  ExpectTrueWav(dropped, BufferBytes);
}

// Without any end: what a kill or a copy would find at each moment.
TEST(WavRecorder, TheHeaderStatesTheDataAfterEveryBuffer) {
  ScratchFolder folder;
  const std::string path = folder.File("running.wav");
  WavRecorder recorder;
  ASSERT_EQ(recorder.Open(path, Stereo44k1, 176400), std::nullopt);
  ExpectTrueWav(path, 0);
  const std::vector<uint8_t> whole = NumberedBuffer(1);
  ASSERT_EQ(recorder.Append(whole), std::nullopt);
  ExpectTrueWav(path, BufferBytes);
  ASSERT_EQ(recorder.Append(std::span(whole).first(1000)), std::nullopt);  // a stop's part
  ExpectTrueWav(path, BufferBytes + 1000);
  ASSERT_EQ(recorder.Append(whole), std::nullopt);
  ExpectTrueWav(path, 2 * BufferBytes + 1000);
  EXPECT_TRUE(recorder.IsOpen());
}

// The data are synced every 2 s of recording; that is when a file deleted meanwhile shows.
TEST(WavRecorder, AFileRemovedFromItsFolderEndsTheRecordingAtTheNextSync) {
  ScratchFolder folder;
  const std::string path = folder.File("removed.wav");
  WavRecorder recorder;
  // Ten seconds are planned so that the planned size is not reached before the sync under test.
  ASSERT_EQ(recorder.Open(path, Stereo44k1, 10 * Stereo44k1.ByteRate()), std::nullopt);
  ASSERT_EQ(recorder.Append(NumberedBuffer(0)), std::nullopt);
  // On POSIX a removed file stays writable through its open descriptor, so the writes themselves
  // do not fail.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  const std::size_t buffersIn2s = 2 * Stereo44k1.ByteRate() / BufferBytes + 1;  // 22
  // With the one before the removal these make 21 buffers, 344064 bytes, still short of the 352800
  // that 2 s take; the 22nd crosses that mark.
  for (std::size_t number = 2; number < buffersIn2s; ++number) {
    ASSERT_EQ(recorder.Append(NumberedBuffer(int(number))), std::nullopt) << number;
  }
  EXPECT_EQ(recorder.Append(NumberedBuffer(0)), RemovedFileMessage(path));
  EXPECT_FALSE(recorder.IsOpen());
  EXPECT_NE(RemovedFileMessage(path).find(path + " was removed from its folder"),
            std::string::npos);
}

// At 2000 Hz one buffer takes 2 s, so a 1 s recording can end before any data arrive.
TEST(WavRecorder, EndBeforeAnyBufferLeavesAnEmptyWav) {
  ScratchFolder folder;
  const std::string path = folder.File("empty.wav");
  WavRecorder recorder;
  ASSERT_EQ(recorder.Open(path, WavLayout{2000, 2, 16}, 8000), std::nullopt);
  ASSERT_EQ(recorder.Finish(), std::nullopt);
  const std::string bytes = ReadWholeFile(path);
  ASSERT_EQ(bytes.size(), WavHeaderSize);
  EXPECT_EQ(U32At(bytes, 4), 36u);
  EXPECT_EQ(U32At(bytes, 40), 0u);
  EXPECT_EQ(U32At(bytes, 24), 2000u);
  EXPECT_EQ(Soxi("-s", path), "0");
}

TEST(WavRecorder, OpenFailuresGiveTheRunTimeMessage) {
  ScratchFolder folder;
  const std::string plainFile = folder.File("plain");
  std::fclose(std::fopen(plainFile.c_str(), "wb"));
  // The cases are a folder that does not exist, a plain file used as a folder, and the scratch
  // folder itself given as the file.
  struct Case {
    std::string path, message;
  } cases[] = {
      {folder.File("missing/x.wav"), "File not found"},
      {plainFile + "/x.wav", "Invalid filename"},
      {folder.File(""), NotRegularMessage(folder.File(""))},
  };
  for (const Case& c : cases) {
    WavRecorder recorder;
    EXPECT_EQ(recorder.Open(c.path, Stereo44k1, 176400), c.message) << c.path;
    EXPECT_FALSE(recorder.IsOpen());
  }
}

TEST(WavRecorder, FullDiskFailsTheHeaderWrite) {
  ScratchFolder folder;
  WavRecorder recorder;
  {
    FileSizeLimit limit(WavHeaderSize / 2);
    EXPECT_EQ(recorder.Open(folder.File("full.wav"), Stereo44k1, 176400), "Disk full");
  }
  EXPECT_FALSE(recorder.IsOpen());
}

TEST(WavRecorder, NoRoomForTheHeaderSizesIsAnOverflow) {
  ScratchFolder folder;
  const std::string path = folder.File("huge.wav");
  WavRecorder recorder;
  // With the 44 header bytes on top, this size exceeds UINT32_MAX by 4.
  EXPECT_EQ(recorder.Open(path, Stereo44k1, UINT32_MAX - 40), "Integer overflow");
  EXPECT_FALSE(recorder.IsOpen());
  // ReadWholeFile gives the same empty text for a missing file, so this shows only that no byte
  // was written.
  EXPECT_EQ(ReadWholeFile(path), "");
}

// A file size limit makes the fourth buffer fail part-way, inside a frame.
TEST(WavRecorder, FailedAppendFinishesWithTrueSizes) {
  ScratchFolder folder;
  const std::string path = folder.File("cut.wav");
  WavRecorder recorder;
  ASSERT_EQ(recorder.Open(path, Stereo44k1, 176400), std::nullopt);

  std::vector<FileError> results;
  {
    // The limit leaves the fourth buffer 1001 bytes: 250 whole frames of 4 bytes and one stray
    // byte, which the finished file must not keep.
    FileSizeLimit limit(WavHeaderSize + 3 * BufferBytes + 1001);
    for (int number = 0; number < 5; ++number) {
      results.push_back(recorder.Append(NumberedBuffer(number)));
    }
  }

  EXPECT_EQ(results[2], std::nullopt);
  EXPECT_EQ(results[3], "Disk full");
  EXPECT_EQ(results[4], std::nullopt) << "nothing is open any more";
  EXPECT_FALSE(recorder.IsOpen());
  ExpectTrueWav(path, 3 * BufferBytes + 1000);
}

}  // namespace
