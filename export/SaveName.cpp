#include "export/SaveName.h"

#include <array>
#include <utility>

namespace picture {

namespace {

constexpr std::array<std::pair<const char*, PictureFormat>, 5> KnownExtensions{{
    {".gif", PictureFormat::Gif},
    {".jpg", PictureFormat::Jpeg},
    {".jpeg", PictureFormat::Jpeg},
    {".bmp", PictureFormat::Bmp},
    {".png", PictureFormat::Png},
}};

PictureFormat FilterFormat(int filterIndex) {
  if (filterIndex < 1 || filterIndex > 4) return PictureFormat::Gif;
  return static_cast<PictureFormat>(filterIndex);
}

QString FormatExtension(PictureFormat format) {
  for (const auto& [extension, known] : KnownExtensions) {
    if (known == format) return QString::fromLatin1(extension);
  }
  return {};
}

}  // namespace

SaveName ResolveSaveName(const QString& fileName, int filterIndex) {
  // A point in a folder name is no extension.
  const qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
  const qsizetype point = fileName.lastIndexOf(u'.');
  if (point < nameStart) {
    const PictureFormat format = FilterFormat(filterIndex);
    // A name that is only a folder keeps its form, so the writer reports it rather than a hidden
    // ".gif" appearing inside that folder.
    if (nameStart == fileName.size()) return {fileName, format, {}};
    return {fileName + FormatExtension(format), format, {}};
  }
  const QString extension = fileName.mid(point);
  for (const auto& [known, format] : KnownExtensions) {
    if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
      return {fileName, format, {}};
    }
  }
  return {{}, FilterFormat(filterIndex), QStringLiteral("Unknown picture format: ") + extension};
}

}  // namespace picture
