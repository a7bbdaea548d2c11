/*
 * Encodes a picture into a temporary file, syncs it and only then puts it in the place of the
 * target looked up at the start. The encoder sees just a QIODevice, so these steps do not depend
 * on the format. Once the temporary exists, failures go through one lambda that unlinks it.
 */
#include "export/PictureFile.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files/FileReplacement.h"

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

}  // namespace

WriteError WritePictureFile(const QString& path,
                            const std::function<WriteError(QIODevice& out)>& encode) {
  const std::optional<files::ReplacementTarget> target =
      files::FindReplacementTarget(QFile::encodeName(path).toStdString());
  if (!target) return NotRegular(path);

  std::string temporary;
  const int fd = files::CreateReplacement(*target, &temporary);
  if (fd < 0) return SystemReason(errno);
  // The reason is built before the call, so errno is read before unlink can change it.
  auto fail = [&temporary](const QString& reason) -> WriteError {
    ::unlink(temporary.c_str());
    return reason;
  };

  QFile file;
  // Once open succeeds, QFile owns the descriptor and closes it on early returns too.
  if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(file.errorString());
  }
  const WriteError encoderError = encode(file);
  // QFile buffers writes and fsync covers only what reached the descriptor, so flush comes first.
  if (!file.flush() || file.error() != QFileDevice::NoError) return fail(file.errorString());
  if (encoderError) return fail(*encoderError);
  // On the disk before the rename, so that a crash leaves the old picture or the new one.
  if (::fsync(fd) != 0) return fail(SystemReason(errno));
  file.close();
  switch (files::PutInPlace(temporary, *target)) {
    case files::Placed::Done:
      return std::nullopt;
    case files::Placed::TargetChanged:
      return fail(NotRegular(path));
    case files::Placed::Failed:
      break;
  }
  return fail(SystemReason(errno));
}

}  // namespace picture
