#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ui {

// One entry of a save dialog's file-type list.
struct FileFilter {
  QString description;
  QStringList patterns;

  bool operator==(const FileFilter&) const = default;
};

// Splits "desc|pattern|desc|pattern" into entries. A pattern field may hold several patterns
// joined by semicolons ("*.jpg;*.jpeg"). A description left without a pattern field at the end
// is dropped; an empty pattern field matches every file ("*").
std::vector<FileFilter> ParseFilter(const QString& filter);

// The entry as a Qt name filter, "Description (*.a *.b)". Qt takes the patterns from the last
// parentheses, so they are appended unless the description already ends with exactly them.
QString QtNameFilter(const FileFilter& entry);

// A default extension given as "bmp", ".bmp" or "*.bmp" becomes "bmp".
QString DefaultSuffix(const QString& extension);

}  // namespace ui
