#pragma once

#include <cstdint>

#include "platform/mixer/Mixer.h"

// The program's volumes run 0..FullVolume; an ALSA element's run over its own range min..max,
// which may be negative, tiny or huge. Both directions round to the nearest step.
namespace mixer {

inline bool IsValidVolume(int32_t volume) { return volume >= 0 && volume <= FullVolume; }

// The element value for a volume of 0..FullVolume.
long ToElementVolume(int32_t volume, long min, long max);

// The volume 0..FullVolume for an element value, clamped into min..max first because drivers
// have been seen to report values outside their own range. A range of one value cannot be
// turned down, so it reads as full.
int32_t FromElementVolume(long value, long min, long max);

}  // namespace mixer
