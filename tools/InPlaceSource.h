#pragma once

#include <cstddef>
#include <span>

namespace tools {

// A stream buffer that can also give its next bytes where they lie, which saves their copy.
class InPlaceSource {
 public:
  static constexpr std::size_t MostInPlace = 16 * 1024;

  // The next count bytes (at most MostInPlace), fewer only at the end of the bytes: valid until
  // the next bytes are taken.
  virtual std::span<const char> TakeInPlace(std::size_t count) = 0;

 protected:
  ~InPlaceSource() = default;
};

}  // namespace tools
