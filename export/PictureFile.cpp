#include "export/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace picture {

namespace {

QString SystemReason(int error) {
  return QString::fromStdString(std::generic_category().message(error));
}

QString NotRegular(const QString& path) {
  return QStringLiteral("%1 is not a regular file; only a regular file can be replaced by a "
                        "picture.")
      .arg(path);
}

// Where the picture goes: the name itself, or for a link the file it leads to. Nothing when
// the name exists and does not lead to a regular file.
struct Target {
  std::string path;
  std::optional<mode_t> mode;  // the permission bits of the file replaced
};

std::optional<Target> FindTarget(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return Target{name, std::nullopt};  // a new file
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(name.c_str(), resolved) == nullptr) return std::nullopt;
  return Target{resolved, info.st_mode & 07777};
}

// A new file in the target's folder, with a name no one else uses; a new picture gets the
// permissions a new file gets (0666 less the umask).
int CreateTemporary(const std::string& target, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + "." + std::to_string(QRandomGenerator::global()->generate()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The target may have changed hands while the picture was being made; a rename over anything
// but a regular file would replace it.
bool StillRegularOrAbsent(const std::string& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

}  // namespace

WriteError WritePictureFile(const QString& path,
                            const std::function<WriteError(QIODevice& out)>& encode) {
  const std::optional<Target> target = FindTarget(QFile::encodeName(path).toStdString());
  if (!target) return NotRegular(path);

  std::string temporary;
  const int fd = CreateTemporary(target->path, temporary);
  if (fd < 0) return SystemReason(errno);
  auto fail = [&temporary](const QString& reason) -> WriteError {
    ::unlink(temporary.c_str());
    return reason;
  };
  if (target->mode && ::fchmod(fd, *target->mode) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(SystemReason(error));
  }

  QFile file;
  if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(file.errorString());
  }
  const WriteError encoderError = encode(file);
  if (!file.flush() || file.error() != QFileDevice::NoError) return fail(file.errorString());
  if (encoderError) return fail(*encoderError);
  // On the disk before the rename, so that a crash leaves the old picture or the new one.
  if (::fsync(fd) != 0) return fail(SystemReason(errno));
  file.close();
  if (!StillRegularOrAbsent(target->path)) return fail(NotRegular(path));
  if (::rename(temporary.c_str(), target->path.c_str()) != 0) return fail(SystemReason(errno));
  return std::nullopt;
}

}  // namespace picture
