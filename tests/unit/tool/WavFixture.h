#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "audio/CaptureConstants.h"
#include "record/WavHeader.h"

// WAV files made by the tests, byte by byte.

inline std::string Le16(uint16_t value) { return {char(value & 0xFF), char(value >> 8)}; }

inline std::string Le32(uint32_t value) {
  return Le16(uint16_t(value & 0xFFFF)) + Le16(uint16_t(value >> 16));
}

// A chunk with its header and, after an odd size, the pad byte.
inline std::string Chunk(std::string_view id, std::string_view body) {
  std::string chunk = std::string(id) + Le32(uint32_t(body.size())) + std::string(body);
  if (body.size() % 2 != 0) chunk += '\0';
  return chunk;
}

struct FmtFields {
  uint16_t Tag = 1;
  uint16_t Channels = 2;
  uint32_t Rate = 44100;
  uint16_t Bits = 16;
  int64_t ByteRate = -1;    // -1: as the other fields make it
  int32_t BlockAlign = -1;  // -1: as the other fields make it
};

inline std::string FmtBody(const FmtFields& f) {
  const auto align = uint16_t(f.BlockAlign >= 0 ? f.BlockAlign : f.Channels * f.Bits / 8);
  const auto byteRate = uint32_t(f.ByteRate >= 0 ? f.ByteRate : int64_t{f.Rate} * align);
  return Le16(f.Tag) + Le16(f.Channels) + Le32(f.Rate) + Le32(byteRate) + Le16(align) +
         Le16(f.Bits);
}

inline std::string Riff(std::string_view chunks, std::string_view form = "WAVE") {
  return "RIFF" + Le32(uint32_t(4 + chunks.size())) + std::string(form) + std::string(chunks);
}

inline std::string SampleBytes(const std::vector<int16_t>& samples) {
  std::string bytes;
  for (int16_t sample : samples) bytes += Le16(uint16_t(sample));
  return bytes;
}

// The canonical file of the instrument's own recordings.
inline std::string Wav(uint32_t rate, const std::vector<int16_t>& samples) {
  const auto dataSize = uint32_t(2 * samples.size());
  const record::WavHeaderBytes header =
      record::SerializeWavHeader({rate, 2, 16}, 36 + dataSize, dataSize);
  return std::string(header.begin(), header.end()) + SampleBytes(samples);
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// One channel's sample at a frame, counted from the start of the file.
using Signal = std::function<int16_t(int64_t frame)>;

inline Signal Sine(double amplitude, double hertz, uint32_t rate) {
  return [=](int64_t frame) {
    return int16_t(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * double(frame) / rate)));
  };
}

inline Signal Square(int16_t amplitude, int64_t period) {
  return [=](int64_t frame) {
    return frame % period < period / 2 ? amplitude : int16_t(-amplitude);
  };
}

inline Signal Constant(int16_t value) {
  return [=](int64_t) { return value; };
}

// Interleaved frames, A then B, of both signals.
inline std::vector<int16_t> Frames(int64_t count, const Signal& a, const Signal& b) {
  std::vector<int16_t> samples;
  samples.reserve(std::size_t(2 * count));
  for (int64_t frame = 0; frame < count; ++frame) {
    samples.push_back(a(frame));
    samples.push_back(b(frame));
  }
  return samples;
}
