#include "platform/wavein/generator/GeneratorBackend.h"

#include <utility>

#include "platform/wavein/generator/GeneratorDevice.h"

namespace wavein {

GeneratorBackend::GeneratorBackend(const GeneratorConfig& config) : config_(config) {}

std::optional<std::string> GeneratorBackend::DeviceName(unsigned index) {
  if (index != 0) return std::nullopt;
  return std::string(GeneratorDeviceName);
}

WaveInResult GeneratorBackend::Open(unsigned index, const WaveFormat& format,
                                    BufferDoneNotify notify,
                                    std::unique_ptr<WaveInDevice>& device) {
  if (index != 0) return WaveInResult::BadDevice;
  // A block alignment at odds with the channels and bits would make the caller read our frames
  // with the wrong stride.
  if (!IsInterleavedPcm16(format) || format.channels != 2 || format.samplesPerSec < MinSampleRate ||
      format.samplesPerSec > MaxSampleRate) {
    return WaveInResult::BadFormat;
  }
  device = std::make_unique<GeneratorDevice>(config_, format.samplesPerSec, std::move(notify));
  return WaveInResult::Ok;
}

}  // namespace wavein
