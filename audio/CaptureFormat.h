/*
 * Fills a whole wave format from the sample rate alone.
 */
#pragma once

#include <cstdint>

#include "audio/CaptureConstants.h"
#include "platform/wavein/WaveIn.h"

namespace capture {

wavein::WaveFormat MakeWaveFormat(uint32_t sampleRate);

}  // namespace capture
