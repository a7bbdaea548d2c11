#pragma once

#include <array>
#include <cstdint>

#include "platform/wavein/WaveIn.h"

// The capture format: stereo frames of two signed 16-bit little-endian samples, A (left) first.
namespace capture {

inline constexpr uint8_t Channels = 2;
inline constexpr uint8_t BytesPerSample = 2;
inline constexpr uint8_t BufferBlocks = 8;
inline constexpr int32_t FramesPerBuffer = BufferBlocks * 512;  // 4096 at every time base
inline constexpr uint32_t BufferBytes = Channels * BytesPerSample * FramesPerBuffer;  // 16384
inline constexpr uint8_t BufferCount = 2;
inline constexpr uint16_t StartSampleRate = 44100;

inline constexpr std::size_t WavHeaderBytes = 44;
using WavHeader = std::array<uint8_t, WavHeaderBytes>;

wavein::WaveFormat MakeWaveFormat(uint32_t sampleRate);
// The 44-byte header of a WAV file in this format, with the RIFF and data sizes given.
WavHeader MakeWavHeader(const wavein::WaveFormat& format, uint32_t riffSize = 0,
                        uint32_t dataSize = 0);

}  // namespace capture
