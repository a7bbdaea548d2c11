#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wavein/WaveIn.h"
#include "platform/wavein/generator/SignalGenerator.h"

namespace wavein {

inline constexpr std::string_view GeneratorDeviceName = "Signal generator";

// The built-in signal generator as a backend of one device, so the instrument works, and can be
// shown and tested, without any sound card.
class GeneratorBackend : public WaveInBackend {
 public:
  static constexpr uint32_t MinSampleRate = 1000;
  static constexpr uint32_t MaxSampleRate = 192000;

  explicit GeneratorBackend(const GeneratorConfig& config = {});

  unsigned DeviceCount() override { return 1; }
  std::optional<std::string> DeviceName(unsigned index) override;
  // BadDevice for any index but 0; BadFormat unless the format is PCM, 2 channels, 16 bits,
  // 4 bytes a frame and MinSampleRate to MaxSampleRate frames a second.
  WaveInResult Open(unsigned index, const WaveFormat& format, BufferDoneNotify notify,
                    std::unique_ptr<WaveInDevice>& device) override;

 private:
  GeneratorConfig config_;
};

}  // namespace wavein
