#pragma once

#include <QImage>
#include <QString>

#include "export/WriteError.h"

namespace picture {

// A baseline JPEG of 24-bit colour with libjpeg's defaults and quality 33. A failure inside
// libjpeg comes back as its message; the library never gets to end the program.
WriteError WriteJpeg(const QImage& picture, const QString& path);

}  // namespace picture
