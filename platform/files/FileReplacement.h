#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace files {

// A file is replaced by writing a temporary beside it and renaming that over it once complete,
// so that a crash or a failure leaves the old file or the new one, never a part of either.
// These are the steps that the settings file and the picture export share.

// Where a replacement of name goes: the name itself, or for a link the regular file it leads
// to, so that the link stays a link and the file is replaced in its own folder.
struct ReplacementTarget {
  std::string path;
  std::optional<mode_t> mode;  // the permission bits of the file replaced; none for a new file
};

// Nothing when the name exists and does not lead to a regular file (a FIFO, a device, a folder,
// a link to one of them or to nothing): replacing it would take its place.
std::optional<ReplacementTarget> FindReplacementTarget(const std::string& name);

// A new file for writing beside the target, with a name no one else uses and the target's
// permission bits (a new file gets 0666 less the umask). Returns the descriptor and puts the
// name in *temporary; -1 with errno set, and nothing left behind, when it cannot be made.
int CreateReplacement(const ReplacementTarget& target, std::string* temporary);

enum class Placed { Done, TargetChanged, Failed };

// Renames the written temporary over the target, unless the target has meanwhile become
// anything but a regular file. Failed leaves errno set; the temporary stays for the caller to
// remove unless it is Done.
Placed PutInPlace(const std::string& temporary, const ReplacementTarget& target);

// The three steps for a file whose whole text is at hand: bytes take the place of the file at
// name, whole or not at all, and reach the disk before the rename. A name that leads to anything
// but a regular file is refused with NotRegularReason, and nothing is touched. On failure
// returns false and puts the reason in *reason.
inline constexpr const char* NotRegularReason = "not a regular file";
bool ReplaceFile(const std::string& name, std::string_view bytes, std::string* reason);

}  // namespace files
