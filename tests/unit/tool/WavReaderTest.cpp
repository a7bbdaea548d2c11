#include "tools/WavReader.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "WavFixture.h"

namespace {

const std::vector<int16_t> SomeFrames{1, -1, 300, -300, 32767, -32768, 0, 7, -8, 9};

std::string Guid(uint16_t format) {
  constexpr char Tail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
  return Le16(format) + std::string(Tail, 14);
}

std::string Extensible(uint16_t subformat) {
  FmtFields fields;
  fields.Tag = 0xFFFE;
  return FmtBody(fields) + Le16(22) + Le16(16) + Le32(3) + Guid(subformat);
}

std::vector<int16_t> ReadAll(tools::WavReader& reader, std::size_t piece) {
  std::vector<int16_t> all;
  std::vector<int16_t> samples(2 * piece);
  while (std::size_t frames = reader.Read(samples)) {
    all.insert(all.end(), samples.begin(), samples.begin() + std::ptrdiff_t(2 * frames));
  }
  return all;
}

TEST(WavReader, ReadsTheDataPastChunksItDoesNotKnow) {
  // An odd-sized chunk with its pad byte before "fmt ", a list between "fmt " and "data", and
  // one after the data that must not be read as samples.
  FmtFields fields;
  fields.Rate = 8000;
  const std::string file =
      Riff(Chunk("JUNK", "odd") + Chunk("fmt ", FmtBody(fields)) + Chunk("LIST", "INFOabcd") +
           Chunk("data", SampleBytes(SomeFrames)) + Chunk("id3 ", "tail"));
  std::istringstream in(file);
  tools::WavReader reader(in, file.size());
  ASSERT_EQ(reader.Error(), "");
  EXPECT_EQ(reader.Warning(), "");
  EXPECT_EQ(reader.SampleRate(), 8000u);
  EXPECT_EQ(reader.Frames(), 5u);
  EXPECT_EQ(ReadAll(reader, 2), SomeFrames);
}

TEST(WavReader, TakesTheLongerFormatChunks) {
  const std::string cbSizeOnly = FmtBody({}) + Le16(0);
  for (const std::string& format : {cbSizeOnly, Extensible(1)}) {
    std::istringstream in(Riff(Chunk("fmt ", format) + Chunk("data", SampleBytes(SomeFrames))));
    tools::WavReader reader(in, in.str().size());
    ASSERT_EQ(reader.Error(), "") << format.size();
    EXPECT_EQ(ReadAll(reader, 4), SomeFrames);
  }
  std::istringstream floats(Riff(Chunk("fmt ", Extensible(3)) + Chunk("data", "")));
  EXPECT_EQ(tools::WavReader(floats, floats.str().size()).Error(),
            "floating-point samples: only 16-bit stereo PCM is measured; convert it with: sox IN "
            "-b 16 -c 2 OUT.wav");
  std::istringstream alaw(Riff(Chunk("fmt ", Extensible(6)) + Chunk("data", "")));
  EXPECT_EQ(tools::WavReader(alaw, alaw.str().size()).Error(),
            "not PCM: an extensible format whose subformat is not PCM; convert it with: sox IN "
            "-b 16 -c 2 OUT.wav");
}

// A recording cut short keeps the sizes its writer planned, and a streaming writer may put the
// largest size there: both are read to the end of the file, with a warning.
TEST(WavReader, ReadsADataChunkCutShortToTheEnd) {
  for (uint32_t told : {uint32_t{4096}, uint32_t{0xFFFFFFFF}}) {
    const std::string body = SampleBytes(SomeFrames) + "\x01\x02";  // and half a frame
    std::istringstream in(Riff(Chunk("fmt ", FmtBody({})) + "data" + Le32(told) + body));
    tools::WavReader reader(in, in.str().size());
    ASSERT_EQ(reader.Error(), "");
    EXPECT_EQ(reader.Warning(), "the data chunk holds 22 bytes where its header says " +
                                    std::to_string(told) + "; read to the end of the file");
    EXPECT_EQ(reader.Frames(), 5u);
    EXPECT_EQ(ReadAll(reader, 3), SomeFrames);
  }
}

// A streaming writer that never went back to its header leaves 0 there: in a file with a
// buffer's worth or more after it, that is read to the end with a warning; a few bytes after it
// are no samples of it.
TEST(WavReader, ReadsADataChunkThatSaysNoBytesInALargeFile) {
  const std::vector<int16_t> buffer(2 * 4096, 5);
  const std::string header = Riff(Chunk("fmt ", FmtBody({}))) + "data" + Le32(0);
  std::istringstream large(header + SampleBytes(buffer));
  tools::WavReader reader(large, large.str().size());
  ASSERT_EQ(reader.Error(), "");
  EXPECT_EQ(reader.Warning(),
            "the data chunk's header says 0 bytes where 16384 bytes follow; read to the end of "
            "the file");
  EXPECT_EQ(ReadAll(reader, 1000), buffer);

  std::istringstream small(header + Chunk("LIST", "INFO"));
  tools::WavReader tagged(small, small.str().size());
  EXPECT_EQ(tagged.Error(), "");
  EXPECT_EQ(tagged.Warning(), "");
  EXPECT_EQ(tagged.Frames(), 0u);
}

// A pipe has no size: the header's data size holds unless it is a writer's stand-in (0, or
// more than comes), the stream's end ends the data without an error, and a pipe cut inside the
// header says so as a file does.
TEST(WavReader, ReadsAStreamOfUnknownLength) {
  const std::string fmt = Chunk("fmt ", FmtBody({}));
  const std::string samples = SampleBytes(SomeFrames);
  const struct {
    std::string stream;
    std::vector<int16_t> frames;
  } cases[] = {
      {Riff(Chunk("JUNK", "odd") + fmt + Chunk("data", samples) + Chunk("id3 ", "tail")),
       SomeFrames},
      {Riff(fmt) + "data" + Le32(0) + samples + "\x01", SomeFrames},
      {Riff(fmt) + "data" + Le32(0x7FFFF000) + samples, SomeFrames},
      {Riff(fmt) + "data" + Le32(8) + samples, {SomeFrames.begin(), SomeFrames.begin() + 4}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.stream);
    tools::WavReader reader(in, std::nullopt);
    ASSERT_EQ(reader.Error(), "");
    EXPECT_EQ(reader.Frames(), std::nullopt);
    EXPECT_EQ(ReadAll(reader, 3), c.frames);
    EXPECT_EQ(reader.Error(), "");
    EXPECT_EQ(reader.Warning(), "");
  }
  std::istringstream cut(Riff(fmt).substr(0, 30));
  EXPECT_EQ(tools::WavReader(cut, std::nullopt).Error(),
            "truncated: the file ends inside its \"fmt \" chunk");
  std::istringstream empty("");
  EXPECT_EQ(tools::WavReader(empty, std::nullopt).Error(), "the file is empty");
}

}  // namespace
