#include "record/RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/files/FileReplacement.h"

namespace record {

RecordingTarget FindRecordingTarget(const std::string& path) {
  const std::optional<files::ReplacementTarget> target = files::FindReplacementTarget(path);
  if (!target) return RecordingTarget::NotRegular;
  return target->mode ? RecordingTarget::Existing : RecordingTarget::New;
}

std::string NotRegularMessage(const std::string& path) {
  return path + " is not a regular file; a recording is written only to a regular file.";
}

std::string ReplaceQuestion(const std::string& path) {
  return "The file " + path + " exists already.\nReplace it with the new recording?";
}

int OpenRecordingFile(const std::string& path, std::string* error) {
  if (FindRecordingTarget(path) == RecordingTarget::NotRegular) {
    *error = NotRegularMessage(path);
    return -1;
  }
  // Without O_TRUNC: whatever the name has become since it was looked at is emptied only once
  // the descriptor shows a regular file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A FIFO that appeared meanwhile, with no reader, is refused by the open itself.
    *error = errno == ENXIO ? NotRegularMessage(path) : FileErrorMessage(errno);
    return -1;
  }
  struct stat info {};
  std::string failure;
  if (::fstat(fd, &info) != 0) {
    failure = FileErrorMessage(errno);
  } else if (!S_ISREG(info.st_mode)) {
    failure = NotRegularMessage(path);
  } else if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
    failure = FileErrorMessage(errno);
  }
  if (failure.empty()) return fd;
  ::close(fd);
  *error = failure;
  return -1;
}

}  // namespace record
