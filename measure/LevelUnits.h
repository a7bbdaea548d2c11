#pragma once

#include <cstdint>
#include <optional>

#include "measure/FrequencyTransform.h"

namespace measure {

// A level in decibels against a reference, empty where it has none (zero, negative, not a
// number). The RMS levels are in volts for dBV and dBu, in counts for dBFS.
enum class LevelUnit : int32_t { DbV = 0, DbU = 1, DbFs = 2, DbR = 3 };

// dB re 1 V.
std::optional<double> DbV(double volts);
// dB re 0.7746 V, the voltage that puts 1 mW into 600 ohms.
std::optional<double> DbU(double volts);
// dB re a full-scale sine: a sine whose peaks reach 32768 counts reads 0 dBFS.
std::optional<double> DbFs(double counts);
// dB re a reference level in the same unit, as stored by the user.
std::optional<double> DbR(double level, double reference);

// The name of the unit as a table or an axis shows it: "dBV", "dBu", "dBFS", "dBr".
const char* LevelUnitName(LevelUnit unit);

// The spectrum's power of a bin as a density: per hertz of the window's noise bandwidth. The
// square root of it is the level per root hertz (V/sqrt Hz).
double PowerPerHertz(double binPower, SpectrumWindow window, uint32_t sampleRate, int32_t points);

}  // namespace measure
