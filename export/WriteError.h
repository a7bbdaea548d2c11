#pragma once

#include <QString>
#include <optional>

namespace picture {

// The outcome of writing a picture: nothing when it succeeded, otherwise the reason for the
// error box (the system's message, or the image library's).
using WriteError = std::optional<QString>;

}  // namespace picture
