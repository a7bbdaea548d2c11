/*
 * Runs QImageWriter on WritePictureFile's device and names the format outright, so the path's
 * extension plays no part.
 */
#include "export/PngWriter.h"

#include <QImageWriter>

#include "export/PictureFile.h"

namespace picture {

WriteError WritePng(const QImage& picture, const QString& path) {
  return WritePictureFile(path, [&picture](QIODevice& out) -> WriteError {
    QImageWriter writer(&out, "png");
    if (!writer.write(picture)) return writer.errorString();
    return std::nullopt;
  });
}

}  // namespace picture
