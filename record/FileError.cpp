#include "record/FileError.h"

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
      return "Disk full";
    default:
      return "I/O error " + std::to_string(systemError);
  }
}

}  // namespace record
