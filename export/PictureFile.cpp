#include "export/PictureFile.h"

#include <QSaveFile>

namespace picture {

// A QSaveFile left without commit() discards its temporary, so every early return cleans up.
WriteError WritePictureFile(const QString& path,
                            const std::function<WriteError(QIODevice& out)>& encode) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  const WriteError encoderError = encode(file);
  if (file.error() != QFileDevice::NoError) return file.errorString();
  if (encoderError) return encoderError;
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace picture
