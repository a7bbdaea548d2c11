#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace record {

inline constexpr const char* IntegerOverflowMessage = "Integer overflow";

// The planned size of the data part, captureSeconds x byteRate; nothing when it does not fit
// in 32 bits (the start then ends with IntegerOverflowMessage, before any box or file).
std::optional<uint32_t> PlannedBytes(uint32_t captureSeconds, uint32_t byteRate);

// The confirmation question, with the planned data size in whole kB (no header bytes counted).
std::string WavSizeQuestion(uint32_t plannedBytes);

}  // namespace record
