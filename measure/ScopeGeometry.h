#pragma once

#include <cstdint>

namespace measure {

// The geometry of the 512 x 512 scope picture, shared by the graticule, the traces and the
// trace scale of every pass.
inline constexpr int32_t ScopeCentreX = 256;
inline constexpr int32_t ScopeCentreY = 256;
inline constexpr int32_t ScopeDivHeight = 80;  // pixels of one vertical division

}  // namespace measure
