#pragma once

#include <cstdint>

// The capture format: stereo frames of two signed 16-bit little-endian samples, A (left) first.
// Apart from the device format built from them, so that what reads captured frames needs nothing
// of the wave-in devices.
namespace audio {

inline constexpr uint8_t Channels = 2;
inline constexpr uint8_t BytesPerSample = 2;
inline constexpr uint8_t BufferBlocks = 8;
inline constexpr int32_t FramesPerBuffer = BufferBlocks * 512;  // 4096 at every time base
inline constexpr uint32_t BufferBytes = Channels * BytesPerSample * FramesPerBuffer;  // 16384
inline constexpr uint8_t BufferCount = 2;
inline constexpr uint16_t StartSampleRate = 44100;

}  // namespace audio
