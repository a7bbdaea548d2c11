#pragma once

#include <string>

#include "record/FileError.h"

namespace record {

// What the name a recording is to be written to stands for now.
enum class RecordingTarget {
  New,         // nothing of that name: the recording creates the file
  Existing,    // a regular file, or a link to one: the recording would replace what it holds
  NotRegular,  // a FIFO, a device, a folder, a link to one of them or to nothing
};
RecordingTarget FindRecordingTarget(const std::string& path);

// The error box's text for a name that is not a regular file.
std::string NotRegularMessage(const std::string& path);
// The question asked before a recording replaces an existing file.
std::string ReplaceQuestion(const std::string& path);

// Opens the recording's file for writing, emptied: a regular file, or a new one. The open never
// waits (a FIFO without a reader would hold the program for good) and a name that turns out not
// to be a regular file is left as it was, not even emptied. Returns the descriptor, or -1 with
// the error box's text in *error.
int OpenRecordingFile(const std::string& path, std::string* error);

}  // namespace record
