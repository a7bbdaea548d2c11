/*
 * Settles path and format first, then passes the picture to the writer for that format, and turns
 * a failure of either step into an ExportResult. A refused name returns before a writer is called.
 */
#include "export/PictureExport.h"

#include "export/BmpWriter.h"
#include "export/GifWriter.h"
#include "export/JpegWriter.h"
#include "export/PngWriter.h"
#include "export/SaveName.h"

namespace picture {

namespace {

WriteError Write(PictureFormat format, const QImage& picture, const QString& path) {
  switch (format) {
    case PictureFormat::Gif:
      return WriteGif(picture, path);
    case PictureFormat::Jpeg:
      return WriteJpeg(picture, path);
    case PictureFormat::Bmp:
      return WriteBmp(picture, path);
    case PictureFormat::Png:
      return WritePng(picture, path);
  }
  // Reached only by a value that is none of the enumerators, since each case above returns.
  return QStringLiteral("Unknown picture format");
}

}  // namespace

ExportResult ExportPicture(const QImage& picture, const QString& fileName, int filterIndex) {
  const SaveName name = ResolveSaveName(fileName, filterIndex);
  if (!name.Ok()) return {false, {}, name.error};
  if (const WriteError error = Write(name.format, picture, name.path)) return {false, {}, *error};
  return {true, name.path, {}};
}

}  // namespace picture
