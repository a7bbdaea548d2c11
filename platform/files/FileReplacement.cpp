/*
 * Resolves a name to a real path and mode, creates a temporary beside that path and renames it
 * into place. ReplaceFile chains these steps and writes the bytes itself; a caller producing its
 * own data runs them in the same order, passing one ReplacementTarget through. System errors
 * travel in errno, so it is saved or turned into text before any cleanup call can overwrite it.
 */
#include "platform/files/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <system_error>

namespace files {

std::optional<ReplacementTarget> FindReplacementTarget(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return ReplacementTarget{name, std::nullopt};
  // lstat succeeds on a dangling link, so this stat, which follows links, is what refuses it.
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(name.c_str(), resolved) == nullptr) return std::nullopt;
  // The mask drops the file type bits: 0100644 becomes 0644.
  return ReplacementTarget{resolved, info.st_mode & 07777};
}

int CreateReplacement(const ReplacementTarget& target, std::string* temporary) {
  std::random_device random;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    *temporary = target.path + "." + std::to_string(random()) + ".tmp";
    // O_EXCL fails with EEXIST on a taken name, the one error worth another random number.
    fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  // open's 0666 is cut by the umask, while fchmod sets the old file's bits exactly.
  if (fd < 0 || !target.mode || ::fchmod(fd, *target.mode) == 0) return fd;
  const int error = errno;
  ::close(fd);
  ::unlink(temporary->c_str());
  errno = error;
  return -1;
}

Placed PutInPlace(const std::string& temporary, const ReplacementTarget& target) {
  struct stat info {};
  // The path was already resolved, so a link found here is a change too; ENOENT is fine, as rename
  // needs no existing target.
  if (::lstat(target.path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return Placed::TargetChanged;
  } else if (errno != ENOENT) {
    return Placed::Failed;
  }
  return ::rename(temporary.c_str(), target.path.c_str()) == 0 ? Placed::Done : Placed::Failed;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // May accept only part: 4 of 10 bytes leaves 6 for the next round.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes.remove_prefix(std::size_t(written));
  }
  return true;
}

}  // namespace

bool ReplaceFile(const std::string& name, std::string_view bytes, std::string* reason) {
  auto failed = [reason](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  auto systemReason = [](int error) { return std::generic_category().message(error); };
  const std::optional<ReplacementTarget> target = FindReplacementTarget(name);
  if (!target) return failed(NotRegularReason);
  std::string temporary;
  const int fd = CreateReplacement(*target, &temporary);
  if (fd < 0) return failed(systemReason(errno));
  auto fail = [&](const std::string& why) {
    ::unlink(temporary.c_str());
    return failed(why);
  };
  // On the disk before the rename, so that a crash leaves the old file or the new one, never an
  // empty one.
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(systemReason(error));
  }
  // close can still report a write error, so it must succeed before the rename.
  if (::close(fd) != 0) return fail(systemReason(errno));
  switch (PutInPlace(temporary, *target)) {
    case Placed::Done:
      return true;
    case Placed::TargetChanged:
      return fail(NotRegularReason);
    case Placed::Failed:
      break;
  }
  return fail(systemReason(errno));
}

}  // namespace files
