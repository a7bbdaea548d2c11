#pragma once

#include <QImage>
#include <QString>

namespace picture {

struct ExportResult {
  bool ok = false;
  QString path;   // the file written, with the extension it was given; empty on failure
  QString error;  // the text for the error box; empty on success
};

// Saves the picture under the name the save dialog returned, in the format its extension names
// (see ResolveSaveName; filterIndex is the dialog's chosen entry, counted from 1). A failure
// leaves no file of that name behind, and an existing one as it was.
ExportResult ExportPicture(const QImage& picture, const QString& fileName, int filterIndex);

}  // namespace picture
