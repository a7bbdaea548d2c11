/*
 * Checks how a typed file name and the chosen filter entry become a path and a picture format,
 * without writing a file. An extension in the name decides alone; the filter is asked only when
 * there is none. A refused name gives an error and an empty path.
 */
#include "export/SaveName.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace picture;
namespace {

struct NameCase {
  const char* fileName;
  int filterIndex;
  const char* path;
  PictureFormat format;
};

TEST(SaveNameTest, KnownExtensionsInAnyCaseAndMissingOnesFromTheFilter) {
  // Entries 1 to 4 stand for gif, jpg, bmp and png. An index outside that range, such as 0 or 5,
  // falls back to gif.
  const NameCase cases[] = {
      {"scope.gif", 3, "scope.gif", PictureFormat::Gif},
      {"scope.GIF", 3, "scope.GIF", PictureFormat::Gif},
      {"scope.jpg", 1, "scope.jpg", PictureFormat::Jpeg},
      {"scope.jpeg", 1, "scope.jpeg", PictureFormat::Jpeg},
      {"scope.JPeg", 1, "scope.JPeg", PictureFormat::Jpeg},
      {"scope.Bmp", 1, "scope.Bmp", PictureFormat::Bmp},
      {"scope.PNG", 1, "scope.PNG", PictureFormat::Png},
      {"/tmp/my.pictures/scope.bmp.gif", 2, "/tmp/my.pictures/scope.bmp.gif", PictureFormat::Gif},
      // The extension wins over the chosen filter entry.
      {"scope.png", 2, "scope.png", PictureFormat::Png},
      {"scope", 1, "scope.gif", PictureFormat::Gif},
      {"scope", 2, "scope.jpg", PictureFormat::Jpeg},
      {"scope", 3, "scope.bmp", PictureFormat::Bmp},
      {"scope", 4, "scope.png", PictureFormat::Png},
      {"scope", 0, "scope.gif", PictureFormat::Gif},
      {"scope", 5, "scope.gif", PictureFormat::Gif},
      // A point in a folder's name is not the file's extension.
      {"/tmp/my.pictures/scope", 3, "/tmp/my.pictures/scope.bmp", PictureFormat::Bmp},
      // A bare folder gets no hidden ".gif" inside it; the writer will refuse it.
      {"/tmp/pictures/", 1, "/tmp/pictures/", PictureFormat::Gif},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.fileName);
    const SaveName name = ResolveSaveName(QString::fromUtf8(c.fileName), c.filterIndex);
    EXPECT_TRUE(name.Ok()) << name.error.toStdString();
    EXPECT_EQ(name.path.toStdString(), c.path);
    EXPECT_EQ(name.format, c.format);
  }
}

TEST(SaveNameTest, OtherExtensionsAreRefusedWithTheExtensionAsTyped) {
  // Only the part from the last point on counts, so scope.gif.txt is refused for .txt. A name
  // ending in a point has an extension, an empty one, and gets none from the filter.
  const std::pair<const char*, const char*> cases[] = {
      {"scope.tif", "Unknown picture format: .tif"},
      {"scope.TIFF", "Unknown picture format: .TIFF"},
      {"scope.gif.txt", "Unknown picture format: .txt"},
      {"scope.", "Unknown picture format: ."},
      {"/tmp/pictures/scope.gi", "Unknown picture format: .gi"},
  };
  for (const auto& [fileName, error] : cases) {
    SCOPED_TRACE(fileName);
    const SaveName name = ResolveSaveName(QString::fromUtf8(fileName), 1);
    EXPECT_FALSE(name.Ok());
    EXPECT_EQ(name.error.toStdString(), error);
    EXPECT_TRUE(name.path.isEmpty());
  }
}

// The dialog's entries and the extensions given to bare names must stay in the same order.
TEST(SaveNameTest, EachFilterEntryPatternIsTheExtensionItsIndexGives) {
  // Descriptions and patterns alternate, and the index starts at 1: entry 2 has its description in
  // field 2 and its pattern in field 3.
  const QStringList fields = QString::fromLatin1(PictureFilter).split(u'|');
  ASSERT_EQ(fields.size(), 8);
  for (int index = 1; index <= 4; ++index) {
    const QString pattern = fields[2 * (index - 1) + 1];
    const QString description = fields[2 * (index - 1)];
    SCOPED_TRACE(pattern.toStdString());
    // mid(1) drops the first character of the pattern, leaving ".jpg" for entry 2, which must
    // match the extension that ResolveSaveName adds.
    EXPECT_EQ(ResolveSaveName(QStringLiteral("scope"), index).path, "scope" + pattern.mid(1));
    EXPECT_TRUE(description.endsWith(QStringLiteral("(%1)").arg(pattern)));
  }
}

}  // namespace
