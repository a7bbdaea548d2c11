/*
 * Builds the WAV header in memory by appending tags and numbers at a running position, so the
 * order of the calls alone fixes the offset of each field.
 */
#include "record/WavHeader.h"

#include <cstring>

namespace record {

namespace {

class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(WavHeaderBytes& bytes) : bytes_(bytes) {}
  void Tag(const char (&tag)[5]) {
    // Four characters go out; the literal's terminating null stays behind.
    std::memcpy(bytes_.data() + at_, tag, 4);
    at_ += 4;
  }
  void U16(uint16_t value) { Put(value, 2); }
  void U32(uint32_t value) { Put(value, 4); }

 private:
  void Put(uint32_t value, std::size_t count) {
    // Low byte first, whatever the host's byte order: 44100 (0xAC44) becomes 44 AC.
    for (std::size_t i = 0; i < count; ++i) bytes_[at_++] = static_cast<uint8_t>(value >> (8 * i));
  }
  WavHeaderBytes& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

WavHeaderBytes SerializeWavHeader(const WavLayout& layout, uint32_t riffSize, uint32_t dataSize) {
  WavHeaderBytes bytes{};
  LittleEndianWriter out(bytes);
  out.Tag("RIFF");
  out.U32(riffSize);
  out.Tag("WAVE");
  out.Tag("fmt ");
  out.U32(16);
  out.U16(1);
  out.U16(layout.channels);
  out.U32(layout.sampleRate);
  out.U32(layout.ByteRate());
  out.U16(layout.BlockAlign());
  out.U16(layout.bitsPerSample);
  out.Tag("data");
  out.U32(dataSize);
  return bytes;
}

}  // namespace record
