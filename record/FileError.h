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

// A recording whose file was deleted (or renamed away and deleted) would go on writing into a
// file no one can open again.
std::string RemovedFileMessage(const std::string& path);

// Whether the open file has lost its last name.
bool FileRemoved(int fd);

// Pushes a file's data to the disk. Special files such as /dev/null cannot be synced; that
// loses nothing and counts as success.
bool SyncData(int fd);

}  // namespace record
