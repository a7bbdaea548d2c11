#pragma once

#include <array>
#include <cstdint>

namespace record {

// The PCM layout a WAV file describes.
struct WavLayout {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;

  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * bitsPerSample / 8); }
  uint32_t ByteRate() const { return sampleRate * BlockAlign(); }
};

inline constexpr uint32_t WavHeaderSize = 44;
using WavHeaderBytes = std::array<uint8_t, WavHeaderSize>;

// The canonical 44-byte header (RIFF, "fmt " of 16 bytes, PCM, "data"), little-endian.
WavHeaderBytes SerializeWavHeader(const WavLayout& layout, uint32_t riffSize, uint32_t dataSize);

}  // namespace record
