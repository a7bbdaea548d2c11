// Writes the seed files of the WAV fuzz target into the folder it is given: files as the
// instrument records them and the other shapes the reader takes.
#include <cstdio>
#include <string>

#include "tests/unit/tool/WavFixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: WavSeeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<int16_t> samples = Frames(300, Sine(8000, 1000, 44100), Square(4000, 40));
  const std::string data = SampleBytes(samples);
  const std::string fmt = Chunk("fmt ", FmtBody({}));

  WriteFile(folder + "/recorded.wav", Wav(44100, samples));
  // One complete buffer and a little, at the slowest rate: enough for a pass and a line.
  WriteFile(folder + "/buffer.wav",
            Wav(2000, Frames(audio::FramesPerBuffer + 8, Sine(12000, 50, 2000), Constant(-7))));
  // A recording that ended before its planned size: the header still says 4096 frames.
  const record::WavHeaderBytes planned =
      record::SerializeWavHeader({16000, 2, 16}, 36 + 16384, 16384);
  WriteFile(folder + "/cut-short.wav", std::string(planned.begin(), planned.end()) + data);
  // Other chunks between and around, one of odd size with its pad byte.
  WriteFile(folder + "/chunks.wav",
            Riff(Chunk("LIST", "INFOabc") + fmt + Chunk("fact", "1234") + Chunk("data", data)));
  // The extensible format with the PCM subformat.
  const std::string guidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  const std::string extensible = Le16(0xFFFE) + FmtBody({}).substr(2) + Le16(22) + Le16(16) +
                                 Le32(3) + Le16(1) + guidTail;
  WriteFile(folder + "/extensible.wav", Riff(Chunk("fmt ", extensible) + Chunk("data", data)));
  return 0;
}
