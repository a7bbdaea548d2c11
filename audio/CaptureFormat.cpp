#include "audio/CaptureFormat.h"

#include <cstring>

namespace capture {

wavein::WaveFormat MakeWaveFormat(uint32_t sampleRate) {
  wavein::WaveFormat format;
  format.formatTag = 1;
  format.channels = Channels;
  format.samplesPerSec = sampleRate;
  format.avgBytesPerSec = sampleRate * Channels * BytesPerSample;
  format.blockAlign = Channels * BytesPerSample;
  format.bitsPerSample = BytesPerSample * 8;
  format.extraSize = 0;
  return format;
}

namespace {

class HeaderWriter {
 public:
  explicit HeaderWriter(WavHeader& header) : header_(header) {}
  void Tag(const char (&tag)[5]) { Bytes(tag, 4); }
  void U16(uint16_t value) { Little(value, 2); }
  void U32(uint32_t value) { Little(value, 4); }

 private:
  void Bytes(const char* bytes, std::size_t count) {
    std::memcpy(header_.data() + at_, bytes, count);
    at_ += count;
  }
  void Little(uint32_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) header_[at_++] = uint8_t(value >> (8 * i));
  }
  WavHeader& header_;
  std::size_t at_ = 0;
};

}  // namespace

WavHeader MakeWavHeader(const wavein::WaveFormat& format, uint32_t riffSize, uint32_t dataSize) {
  WavHeader header{};
  HeaderWriter out(header);
  out.Tag("RIFF");
  out.U32(riffSize);
  out.Tag("WAVE");
  out.Tag("fmt ");
  out.U32(16);
  out.U16(format.formatTag);
  out.U16(format.channels);
  out.U32(format.samplesPerSec);
  out.U32(format.avgBytesPerSec);
  out.U16(format.blockAlign);
  out.U16(format.bitsPerSample);
  out.Tag("data");
  out.U32(dataSize);
  return header;
}

}  // namespace capture
