// The offline tool writes, for a WAV of the same buffers, the very file that the window's sampled
// recording writes.
#include <cstdio>

#include "record/WavHeader.h"
#include "tests/gui/app/RecordingFixture.h"

namespace {

using audio::FramesPerBuffer;

// Buffer k: on A a square wave of 1000 + 500 k counts, on B the constant -50 k.
std::vector<int16_t> Buffer(int k) {
  std::vector<int16_t> frames(2 * FramesPerBuffer);
  for (int i = 0; i < FramesPerBuffer; ++i) {
    frames[2 * i] = int16_t((i / 50) % 2 == 0 ? -(1000 + 500 * k) : 1000 + 500 * k);
    frames[2 * i + 1] = int16_t(-50 * k);
  }
  return frames;
}

std::string Output(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char chunk[4096];
  size_t read = 0;
  while (pipe != nullptr && (read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
    output.append(chunk, read);
  }
  if (pipe != nullptr) ::pclose(pipe);
  return output;
}

using MeasureCsvTest = RecordingFixture;

TEST_F(MeasureCsvTest, TheToolWritesWhatTheSampledRecordingWrites) {
  constexpr int Seconds = 5;
  constexpr uint32_t IntervalMs = 250;
  constexpr int Buffers = Seconds * 44100 / FramesPerBuffer + 1;
  window->ACactiveR->click();  // B in DC, so that its sign shows
  Define(record::TDataCapture::Sampled, std::to_string(Seconds));
  window->Saving->click();

  // Buffer k is complete at (k + 1) x 4096 / 44100 s, tick j comes at j x 0.25 s; a buffer
  // complete at the moment of a tick counts for it.
  std::string wavData;
  int nextBuffer = 0;
  for (int tick = 1; tick <= Seconds * 1000 / int(IntervalMs); ++tick) {
    while (nextBuffer < Buffers &&
           int64_t(nextBuffer + 1) * FramesPerBuffer * 1000 <=
               int64_t(tick) * IntervalMs * 44100) {
      const std::vector<int16_t> frames = Buffer(nextBuffer++);
      Feed(frames);
      wavData.append(reinterpret_cast<const char*>(frames.data()), audio::BufferBytes);
    }
    window->MyTimerTimer();
  }
  ASSERT_FALSE(window->Saving->Down()) << "the recording ended at its last sample";

  const std::string wav = (folder / "same.wav").string();
  {
    const record::WavHeaderBytes header = record::SerializeWavHeader(
        {44100, 2, 16}, uint32_t(36 + wavData.size()), uint32_t(wavData.size()));
    std::FILE* out = std::fopen(wav.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(header.data(), 1, header.size(), out);
    std::fwrite(wavData.data(), 1, wavData.size(), out);
    std::fclose(out);
  }
  const std::string tool = std::string(KALVINTA_MEASURE) + " --ini '" +
                           (folder / "Kalvinta.ini").string() + "' --ac-b off --csv 0.25" +
                           " --seconds " + std::to_string(Seconds) + " '" + wav + "' 2>/dev/null";
  const std::string written = Recorded();
  EXPECT_EQ(Output(tool), written);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 21);  // the header and 20 lines
}

}  // namespace
