#pragma once

#include <optional>
#include <string>

namespace record {

// The outcome of a file operation of a recording: nothing when it succeeded, otherwise the text
// for the error box.
using FileError = std::optional<std::string>;

// The run-time's input/output message for a system error number (errno): "File not found",
// "Invalid filename", "File access denied", "Disk full", or "I/O error n" with the number.
std::string FileErrorMessage(int systemError);

}  // namespace record
