#include "platform/mixer/VolumeScale.h"

#include <algorithm>
#include <cmath>

namespace mixer {

namespace {

// In long double, whose mantissa holds any long exactly: a range may span the whole of long, and
// its product with FullVolume fits no integer type.
using Wide = long double;

}  // namespace

long ToElementVolume(int32_t volume, long min, long max) {
  if (max <= min) return min;
  const Wide span = static_cast<Wide>(max) - static_cast<Wide>(min);
  const Wide value = static_cast<Wide>(min) + static_cast<Wide>(volume) * span / FullVolume;
  return std::lround(std::clamp(value, static_cast<Wide>(min), static_cast<Wide>(max)));
}

int32_t FromElementVolume(long value, long min, long max) {
  if (max <= min) return FullVolume;
  const Wide span = static_cast<Wide>(max) - static_cast<Wide>(min);
  const Wide offset = static_cast<Wide>(std::clamp(value, min, max)) - static_cast<Wide>(min);
  return static_cast<int32_t>(std::lround(offset * FullVolume / span));
}

}  // namespace mixer
