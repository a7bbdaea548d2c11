#pragma once

#include <QImage>
#include <QString>

#include "export/WriteError.h"

namespace picture {

// An uncompressed 24-bit Windows bitmap: the 54-byte header, then the rows bottom-up in blue,
// green, red order, each padded to a multiple of 4 bytes. Any picture format is accepted.
WriteError WriteBmp(const QImage& picture, const QString& path);

}  // namespace picture
