#pragma once

#include <QString>

#include "export/PictureFormat.h"

namespace picture {

// Where and how a picture is to be written, or why it cannot be.
struct SaveName {
  QString path;
  PictureFormat format = PictureFormat::Gif;
  QString error;  // empty when the name can be written

  bool Ok() const { return error.isEmpty(); }
};

// The format follows the extension of the chosen name, whatever its letter case: ".gif",
// ".jpg", ".jpeg", ".bmp", ".png". A name without an extension takes the one of the chosen
// filter entry (1 to 4; any other index counts as the first), so a typed "scope" is never lost.
// Any other extension, a lone trailing point included, is refused with
// "Unknown picture format: " and the extension as typed.
SaveName ResolveSaveName(const QString& fileName, int filterIndex);

}  // namespace picture
