#pragma once

#include <QImage>
#include <QString>

#include "export/WriteError.h"

namespace picture {

// One GIF image of the picture's size. A picture of at most 256 colours, as the scope picture
// always is, keeps every colour exactly; a richer one is reduced by giflib's median cut.
WriteError WriteGif(const QImage& picture, const QString& path);

}  // namespace picture
