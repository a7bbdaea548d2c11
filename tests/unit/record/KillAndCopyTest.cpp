// A recording cut at a random moment, by SIGKILL or by a copy taken while it runs, is a valid
// WAV of everything but the buffer in flight, and a CSV of whole lines.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "record/CsvRecorder.h"
#include "record/WavRecorder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Soxi.h"

using namespace record;
namespace {

constexpr uint32_t FramesPerBuffer = 4096;
constexpr WavLayout Stereo44k1{44100, 2, 16};

// Frame n holds n in its left sample and its complement in the right, so that a gap, a repeat or
// a frame out of place shows.
int16_t Left(uint32_t frame) { return int16_t(uint16_t(frame)); }
int16_t Right(uint32_t frame) { return int16_t(~uint16_t(frame)); }

// The recording core as the program runs it, much faster than real time, until it is killed.
[[noreturn]] void RecordUntilKilled(const std::string& wav, const std::string& csv) {
  WavRecorder wavFile;
  CsvRecorder csvFile;
  if (wavFile.Open(wav, Stereo44k1, 3600 * Stereo44k1.ByteRate()) ||
      csvFile.Open(csv, 250)) {
    _exit(2);
  }
  std::vector<int16_t> buffer(2 * FramesPerBuffer);
  for (uint32_t frame = 0, number = 1;; ++number) {
    for (uint32_t i = 0; i < FramesPerBuffer; ++i, ++frame) {
      buffer[2 * i] = Left(frame);
      buffer[2 * i + 1] = Right(frame);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    if (wavFile.Append({bytes, buffer.size() * 2})) _exit(3);
    if (csvFile.Append(std::to_string(number) + ";1.000V;2.000V")) _exit(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

uint32_t U32At(const std::string& bytes, std::size_t offset) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
  return value;
}

// Our own reading of the file, then sox's: the header is whole, states no more than the file
// holds and no less than all but the buffer in flight of the heldBytes the file had when it was
// read from its start (a killed file: all it holds; a copy: its size just before the copy was
// taken, for what arrives while a copy is read can be any amount on a busy machine), and the
// frames it states run on without a gap.
void ExpectValidWav(const std::string& bytes, const std::string& path, std::size_t heldBytes) {
  ASSERT_GE(bytes.size(), WavHeaderSize);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(U32At(bytes, 24), 44100u);
  const uint32_t dataBytes = U32At(bytes, 40);
  EXPECT_EQ(U32At(bytes, 4), dataBytes + 36);
  ASSERT_LE(dataBytes, bytes.size() - WavHeaderSize);
  EXPECT_GE(WavHeaderSize + dataBytes + 4 * FramesPerBuffer, heldBytes)
      << "the header states less than all but the buffer in flight";
  ASSERT_EQ(dataBytes % 4, 0u);
  const auto* samples = reinterpret_cast<const int16_t*>(bytes.data() + WavHeaderSize);
  for (uint32_t frame = 0; frame < dataBytes / 4; ++frame) {
    if (samples[2 * frame] != Left(frame) || samples[2 * frame + 1] != Right(frame)) {
      FAIL() << "frame " << frame << " of " << dataBytes / 4 << " is not in its place";
    }
  }
  EXPECT_EQ(Soxi("-s", path), std::to_string(dataBytes / 4));
}

// Whole lines, numbered without a gap, after the header line.
void ExpectWholeLines(const std::string& text) {
  ASSERT_TRUE(text.starts_with("time;A;B;\r\n")) << text.substr(0, 20);
  std::size_t at = text.find('\n') + 1;
  for (uint32_t number = 1; at < text.size(); ++number) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a cut line: " << text.substr(at);
    EXPECT_EQ(text.substr(at, end - at), std::to_string(number) + ";1.000V;2.000V");
    at = end + 2;
  }
}

class KillAndCopyTest : public testing::Test {
 protected:
  // The recording under way: its files made afresh and their headers written, however long a
  // busy machine takes to run the child.
  pid_t StartRecording() {
    std::filesystem::remove(wav_);
    std::filesystem::remove(csv_);
    const pid_t child = ::fork();
    if (child == 0) RecordUntilKilled(wav_, csv_);
    const auto started = [this] {
      std::error_code none;
      return std::filesystem::file_size(wav_, none) >= WavHeaderSize + 4 * FramesPerBuffer &&
             std::filesystem::file_size(csv_, none) > 0;
    };
    while (child > 0 && !started()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return child;
  }
  void Kill(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the recording ended by itself: " << status;
  }
  std::chrono::milliseconds RandomMoment() {
    return std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 400)(random_));
  }

  ScratchFolder folder_;
  const std::string wav_ = folder_.File("killed.wav");
  const std::string csv_ = folder_.File("killed.csv");
  const unsigned seed_ = std::random_device()();
  std::mt19937 random_{seed_};
};

TEST_F(KillAndCopyTest, AKilledRecordingIsAValidWavOfAllButTheBufferInFlight) {
  SCOPED_TRACE("seed " + std::to_string(seed_));
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    const pid_t child = StartRecording();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(RandomMoment());
    Kill(child);
    const std::string bytes = ReadWholeFile(wav_);
    ExpectValidWav(bytes, wav_, bytes.size());
    ExpectWholeLines(ReadWholeFile(csv_));
  }
}

TEST_F(KillAndCopyTest, ACopyTakenWhileRecordingIsAValidWav) {
  SCOPED_TRACE("seed " + std::to_string(seed_));
  const pid_t child = StartRecording();
  ASSERT_GT(child, 0);
  const std::string copy = folder_.File("copy.wav");
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    std::this_thread::sleep_for(RandomMoment() / 4);
    const std::size_t held = std::filesystem::file_size(wav_);
    const std::string bytes = ReadWholeFile(wav_);
    const std::string lines = ReadWholeFile(csv_);
    std::ofstream(copy, std::ios::binary) << bytes;
    ExpectValidWav(bytes, copy, held);
    // The line being written may be cut in a copy; every line before it is whole.
    ExpectWholeLines(lines.substr(0, lines.rfind("\r\n") + 2));
  }
  Kill(child);
}

}  // namespace
