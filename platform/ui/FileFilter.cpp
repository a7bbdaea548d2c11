/*
 * Turns the filter and extension texts of a save request into the forms Qt's file dialog takes.
 */
#include "platform/ui/FileFilter.h"

namespace ui {

std::vector<FileFilter> ParseFilter(const QString& filter) {
  std::vector<FileFilter> entries;
  if (filter.isEmpty()) return entries;
  const QStringList fields = filter.split(u'|');
  // Fields are taken in pairs: "a|b|c" gives three, so i = 0 uses a and b, and i = 2 fails 3 < 3,
  // which drops c.
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : fields[i + 1].split(u';')) {
      if (!pattern.trimmed().isEmpty()) patterns << pattern.trimmed();
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    entries.push_back({fields[i].trimmed(), patterns});
  }
  return entries;
}

QString QtNameFilter(const FileFilter& entry) {
  const QString list = QStringLiteral("(%1)").arg(entry.patterns.join(u' '));
  // With patterns *.a and *.b the list is "(*.a *.b)"; a description ending in "(*.a;*.b)" does
  // not match and gets the list as well.
  if (entry.description.endsWith(list)) return entry.description;
  if (entry.description.isEmpty()) return list;
  return entry.description + u' ' + list;
}

// Only leading stars and dots go, so "*.tar.gz" becomes "tar.gz" and "*" becomes empty.
QString DefaultSuffix(const QString& extension) {
  QString suffix = extension.trimmed();
  while (suffix.startsWith(u'*') || suffix.startsWith(u'.')) suffix.remove(0, 1);
  return suffix;
}

}  // namespace ui
