/*
 * Maps errno values to the messages of a recording, and checks or syncs an open file through its
 * descriptor.
 */
#include "record/FileError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace record {

std::string FileErrorMessage(int systemError) {
  switch (systemError) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case EILSEQ:
      return "Invalid filename";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the size limit of the process (ulimit -f) or of the file system
      return "Disk full";
    default:
      return "I/O error " + std::to_string(systemError);
  }
}


std::string RemovedFileMessage(const std::string& path) {
  return "The file " + path +
         " was removed from its folder; the recording ended with what it had written.";
}

bool FileRemoved(int fd) {
  struct stat info {};
  // The link count comes from the descriptor, not the path, so a remaining hard link keeps the
  // file from counting as removed; a failing fstat also gives false.
  return ::fstat(fd, &info) == 0 && info.st_nlink == 0;
}

// Any other error stays in errno for the caller's message.
bool SyncData(int fd) { return ::fdatasync(fd) == 0 || errno == EINVAL; }

}  // namespace record
