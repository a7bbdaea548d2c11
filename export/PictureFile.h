#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

#include "export/WriteError.h"

namespace picture {

// Writes the file through a temporary beside it that replaces the named file only once the
// encoder has finished and everything reached the disk. A failure therefore leaves no partial
// picture behind and an existing file of that name untouched. When the file itself failed, its
// reason is given rather than the encoder's, which only sees that a write did not go through.
WriteError WritePictureFile(const QString& path,
                            const std::function<WriteError(QIODevice& out)>& encode);

}  // namespace picture
