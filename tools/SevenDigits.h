#pragma once

#include <cstddef>

namespace tools {

// The text of a finite number to seven significant digits, as std::to_chars writes it in its
// general format with a precision of 7 (printf's "%.7g"), to the byte: most numbers are
// rounded with one exact multiplication or division by a power of ten and written from an
// integer, at a fraction of to_chars' time; those where that could round otherwise (a halfway
// case within reach of the arithmetic's error), the magnitudes below 1e-15 or from 1e22, and
// what is not finite go to to_chars itself. out holds at least 32 characters; returns the length written.
std::size_t SevenDigits(char* out, double value);

}  // namespace tools
