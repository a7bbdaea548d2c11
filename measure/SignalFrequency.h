#pragma once

#include <cstdint>
#include <optional>

#include "measure/BufferFrames.h"

// The frequency of a channel from the rising crossings of its own mean, each placed between its
// two samples by linear interpolation, over every whole period from the first crossing to the
// last. After a crossing the signal must fall below the mean by a twentieth of its
// peak-to-peak before the next one counts, so that noise riding on an edge is not counted as
// periods. Empty ("no signal") below two crossings.
std::optional<double> MeanCrossingFrequency(BufferFrames frames, Channel channel,
                                            uint32_t sampleRate);
