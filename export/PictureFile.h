#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

#include "export/WriteError.h"

namespace picture {

// Writes the picture file through a temporary that replaces the file only once the encoder has
// finished and everything reached the disk. A failure therefore leaves no partial picture
// behind and an existing file of that name untouched. When the file itself failed, its reason is
// given rather than the encoder's, which only sees that a write did not go through.
//
// Only regular files are written: a name that exists and does not lead to a regular file (a
// FIFO, a device, a folder, a link to one of them or to nothing) is refused with a message that
// names it, and nothing is touched. A name that is a link to a regular file stays a link: the
// file it leads to is replaced, in its own folder, and keeps its permission bits, as any
// replaced file does.
WriteError WritePictureFile(const QString& path,
                            const std::function<WriteError(QIODevice& out)>& encode);

}  // namespace picture
