#pragma once

#include <QImage>
#include <QString>

#include "export/WriteError.h"

namespace picture {

// A PNG file through Qt's own image writer, lossless in every pixel format it is given.
WriteError WritePng(const QImage& picture, const QString& path);

}  // namespace picture
