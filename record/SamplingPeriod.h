#pragma once

#include <array>
#include <cstdint>

namespace record {

struct SamplingPeriodEntry {
  const char* caption;  // the fixed entry text of the period group
  uint32_t intervalMs;  // the timer interval of a sampled recording
};

// The periods of a sampled recording in the order of the dialog's entries (index 0..7).
inline constexpr std::array<SamplingPeriodEntry, 8> SamplingPeriods{{
    {"1/4 s", 250},
    {"1/2 s", 500},
    {"1 s", 1'000},
    {"15 s", 15'000},
    {"1 min.", 60'000},
    {"5 min.", 300'000},
    {"15 min.", 900'000},
    {"1 h.", 3'600'000},
}};

// The entry that a number stored in the settings file selects. 1..8 select entry N - 1, so that
// files written by hand keep their meaning; 0 or less selects "1 s", 9 or more "15 min.".
int SamplingPeriodFromStored(int stored);
// The number stored for an entry; reads back as the same entry.
int SamplingPeriodToStored(int index);

// The number of CSV lines a recording of captureSeconds takes at intervalMs, at least one, so
// that a capture time shorter than the period still ends after its first line.
uint32_t PlannedSamples(uint32_t captureSeconds, uint32_t intervalMs);

}  // namespace record
