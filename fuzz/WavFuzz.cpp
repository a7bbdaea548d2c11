// Any bytes as the WAV file of kalvinta-measure. Reading never fails; a file the reader takes has
// its data chunk where the RIFF chunk walk finds it, as many frames as the chunk and the file
// hold, and hands back exactly those bytes however it is read; and the measurement of them (a
// buffer pass per complete buffer, a sampled recording timed by the file's rate) goes through.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "measure/BufferAnalysis.h"
#include "tools/SampledRecording.h"
#include "tools/WavReader.h"

namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

uint32_t Le32(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
  return value;
}

int16_t SampleAt(std::string_view bytes, std::size_t at) {
  return int16_t(uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8));
}

struct DataChunk {
  std::size_t Offset;  // of its first sample
  uint32_t Size;       // as its header says
};

// The first "data" chunk after the RIFF header, each chunk followed by a pad byte after an odd
// size.
std::optional<DataChunk> FindData(std::string_view file) {
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint32_t size = Le32(file, at + 4);
    if (file.substr(at, 4) == "data") return DataChunk{at + 8, size};
    at += 8 + std::size_t{size} + size % 2;
  }
  return std::nullopt;
}

// Reads the whole data in pieces of piece frames; every sample must be the file's own.
uint64_t ReadAll(tools::WavReader& reader, std::string_view file, std::size_t dataOffset,
                 std::size_t piece) {
  std::vector<int16_t> samples(2 * piece);
  uint64_t frames = 0;
  for (;;) {
    const std::size_t got = reader.Read(samples);
    Check(got <= piece, "frames read");
    for (std::size_t i = 0; i < 2 * got; ++i) {
      Check(samples[i] == SampleAt(file, dataOffset + 4 * frames + 2 * i), "sample");
    }
    frames += got;
    if (got < piece) return frames;
  }
}

// As kalvinta-measure does with a sampled recording: a pass per complete buffer, 1 s of lines
// at 1/4 s.
void Measure(std::istream& in, std::size_t size) {
  tools::WavReader reader(in, size);
  std::ostringstream csv;
  tools::SampledRecording recording(csv, 1, 250, reader.SampleRate(), '.');
  std::vector<int16_t> samples(2 * audio::FramesPerBuffer);
  const measure::PanelSnapshot panel;
  const measure::Calibration calibration;
  for (uint64_t buffer = 0; buffer < recording.BuffersNeeded(); ++buffer) {
    if (reader.Read(samples) < std::size_t{audio::FramesPerBuffer}) break;
    const measure::AnalysisResult result =
        measure::AnalyseBuffer(measure::BufferFrames(samples.data(), samples.size()), panel,
                               calibration, reader.SampleRate(), '.');
    recording.BufferDone(buffer, result.A.Display, result.B.Display);
  }
  recording.Finish();
  const std::string lines = csv.str();
  Check(std::count(lines.begin(), lines.end(), '\n') == 5, "CSV lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::istringstream in(file);
  tools::WavReader reader(in, file.size());
  if (!reader.Error().empty()) return 0;

  const std::optional<DataChunk> chunk = FindData(file);
  Check(chunk.has_value(), "data chunk");
  Check(reader.SampleRate() > 0, "sample rate");
  const std::size_t available = file.size() - std::min(file.size(), chunk->Offset);
  // A chunk that says 0 bytes before at least a buffer's worth is read to the end.
  const bool unsized = chunk->Size == 0 && available >= audio::BufferBytes;
  const uint64_t frames = (unsized ? available : std::min<uint64_t>(chunk->Size, available)) / 4;
  Check(reader.Frames() == frames, "frame count");
  Check(reader.Warning().empty() == (!unsized && chunk->Size <= available), "warning");

  // Pieces of any size give the same frames: here one of a size that follows from the input.
  Check(ReadAll(reader, file, chunk->Offset, 1 + size % 1000) == frames, "frames");
  Check(reader.Error().empty(), "read error");

  // Read as a pipe, the same bytes give the same frames, up to the stream's end where the
  // header says more or 0.
  std::istringstream piped(file);
  tools::WavReader stream(piped, std::nullopt);
  Check(stream.Error().empty(), "stream header");
  const uint64_t told = chunk->Size == 0 ? available : chunk->Size;
  const uint64_t streamed = std::min<uint64_t>(told, available) / 4;
  Check(ReadAll(stream, file, chunk->Offset, 1 + size % 777) == streamed, "streamed frames");
  Check(stream.Error().empty(), "stream read error");

  std::istringstream again(file);
  Measure(again, file.size());
  return 0;
}
