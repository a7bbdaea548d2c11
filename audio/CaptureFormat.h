/*
 * Declares the function that turns a sample rate into the capture's format.
 */
#pragma once

#include <cstdint>

#include "audio/CaptureConstants.h"
#include "platform/wavein/WaveIn.h"

namespace audio {

wavein::WaveFormat MakeWaveFormat(uint32_t sampleRate);

}  // namespace audio
