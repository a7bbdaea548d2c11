#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/wavein/WaveIn.h"

// A header with stereo 16-bit memory of its own, as the capture engine gives to a device.
struct DeviceBuffer {
  explicit DeviceBuffer(size_t frames) : memory(frames * 4) {
    header.data = memory.data();
    header.bufferLength = static_cast<uint32_t>(memory.size());
  }

  size_t FramesRecorded() const { return header.bytesRecorded / 4; }
  int16_t Sample(size_t index) const {
    int16_t value = 0;
    std::memcpy(&value, memory.data() + 2 * index, 2);
    return value;
  }

  std::vector<uint8_t> memory;
  wavein::CaptureBuffer header;
};

// Headers never move once made: a device holds their addresses.
inline std::deque<DeviceBuffer> MakeDeviceBuffers(size_t count, size_t frames) {
  std::deque<DeviceBuffer> buffers;
  for (size_t i = 0; i < count; ++i) buffers.emplace_back(frames);
  return buffers;
}
