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

std::vector<int16_t> ReadAll(WavReader& reader, std::size_t piece) {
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
  WavReader reader(in);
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
    WavReader reader(in);
    ASSERT_EQ(reader.Error(), "") << format.size();
    EXPECT_EQ(ReadAll(reader, 4), SomeFrames);
  }
  std::istringstream floats(Riff(Chunk("fmt ", Extensible(3)) + Chunk("data", "")));
  EXPECT_EQ(WavReader(floats).Error(), "not PCM: an extensible format whose subformat is not PCM");
}

// A recording cut short keeps the sizes its writer planned, and a streaming writer may put the
// largest size there: both are read to the end of the file, with a warning.
TEST(WavReader, ReadsADataChunkCutShortToTheEnd) {
  for (uint32_t told : {uint32_t{4096}, uint32_t{0xFFFFFFFF}}) {
    const std::string body = SampleBytes(SomeFrames) + "\x01\x02";  // and half a frame
    std::istringstream in(Riff(Chunk("fmt ", FmtBody({})) + "data" + Le32(told) + body));
    WavReader reader(in);
    ASSERT_EQ(reader.Error(), "");
    EXPECT_EQ(reader.Warning(), "the data chunk holds 22 bytes where its header says " +
                                    std::to_string(told) + "; read to the end of the file");
    EXPECT_EQ(reader.Frames(), 5u);
    EXPECT_EQ(ReadAll(reader, 3), SomeFrames);
  }
}

}  // namespace
