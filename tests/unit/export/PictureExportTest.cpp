/*
 * Exports pictures into a scratch folder and examines the files left there. Content is judged by
 * two independent readers, Qt and ImageMagick's identify, and for JPEG and BMP also by the raw
 * bytes, so a mistake shared by a writer and one reader still shows. The failure tests look at the
 * error text and at the folder itself: a refused or broken export must leave no new file behind
 * and the old one unchanged. Tests that call Identify need the identify program on the path.
 */
#include "export/PictureExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ScopePicture.h"
#include "export/BmpWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UnusualFiles.h"

using namespace picture;
namespace {

using ::testing::HasSubstr;

// ImageMagick's view of a file, as a second reader beside Qt's.
QString Identify(const QString& path, const QString& format) {
  QProcess identify;
  identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), format, path});
  // waitForFinished also returns false when the program could not be started or takes longer than
  // 30 seconds. The word "failed" then turns up in the caller's comparison.
  if (!identify.waitForFinished(30000) || identify.exitCode() != 0) return QStringLiteral("failed");
  return QString::fromUtf8(identify.readAllStandardOutput()).trimmed();
}

QImage ReadBack(const QString& path, const QByteArray& expectedFormat) {
  QImageReader reader(path);
  // Without this the file's suffix would take part in choosing the decoder; here the bytes alone
  // decide. The conversion below matters because QImage's comparison treats different pixel
  // formats as unequal, and a GIF is read with a palette.
  reader.setDecideFormatFromContent(true);
  EXPECT_EQ(reader.format(), expectedFormat) << path.toStdString();
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The sum over three channels, from 0 to 765. A limit of 30 therefore allows an average of 10 per
// channel.
int ColourDistance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

QStringList FilesIn(const ScratchFolder& folder) {
  // Hidden files are listed too, so a temporary file with a leading point in its name would not go
  // unnoticed.
  return QDir(QString::fromStdString(folder.Path().string()))
      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// GoogleTest builds a new fixture object for each test, so no test sees the files of another.
class PictureExportTest : public ::testing::Test {
 protected:
  QString File(const QString& name) const {
    return QString::fromStdString(folder_.File(name.toStdString()));
  }

  const ScratchFolder folder_;
};

struct FormatCase {
  const char* fileName;
  int filterIndex;
  const char* writtenName;
  const char* magick;    // identify's %m
  const char* qtFormat;  // QImageReader::format()
  bool lossless;
};

TEST_F(PictureExportTest, EveryFormatKeepsTheSizeAndTheColours) {
  // The filter index counts only for names without an extension: "typed" with index 2 becomes
  // typed.jpg, while scope.gif stays a GIF although index 4 is chosen.
  const FormatCase cases[] = {
      {"scope.gif", 4, "scope.gif", "GIF", "gif", true},
      {"scope.GIF", 4, "scope.GIF", "GIF", "gif", true},
      {"scope.jpg", 1, "scope.jpg", "JPEG", "jpeg", false},
      {"scope.jpeg", 1, "scope.jpeg", "JPEG", "jpeg", false},
      {"scope.bmp", 1, "scope.bmp", "BMP3", "bmp", true},  // the Windows 3 header
      {"scope.png", 1, "scope.png", "PNG", "png", true},
      {"typed", 2, "typed.jpg", "JPEG", "jpeg", false},
      {"typed", 3, "typed.bmp", "BMP3", "bmp", true},
  };
  const QImage picture = ScopePicture();
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.fileName);
    const ExportResult result = ExportPicture(picture, File(c.fileName), c.filterIndex);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.path, File(c.writtenName));
    EXPECT_EQ(Identify(result.path, "%m %w %h").toStdString(), std::string(c.magick) + " 512 512");

    const QImage back = ReadBack(result.path, c.qtFormat);
    ASSERT_EQ(back.size(), QSize(512, 512));
    if (c.lossless) {
      EXPECT_TRUE(back == picture);
    } else {
      // JPEG smears colour near edges, so the blocks are sampled 24 pixels in, at (40, 40) and
      // (472, 472), where the surroundings are of one colour.
      const int centre = BlockSize / 2;
      EXPECT_LT(
          ColourDistance(back.pixel(YellowBlockX + centre, YellowBlockY + centre), ScopeYellow),
          30);
      EXPECT_LT(ColourDistance(back.pixel(AquaBlockX + centre, AquaBlockY + centre), ScopeAqua),
                30);
      EXPECT_LT(ColourDistance(back.pixel(100, 40), ScopeBlack), 30);
    }
  }
}

TEST_F(PictureExportTest, JpegIsBaselineColourOfQuality33) {
  const ExportResult result = ExportPicture(ScopePicture(), File("scope.jpg"), 2);
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(Identify(result.path, "%Q %[interlace] %[colorspace]"), "33 None sRGB");

  QFile file(result.path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // These pairs cannot turn up by chance in the compressed data, where JPEG follows each 0xFF data
  // byte with a zero.
  EXPECT_TRUE(bytes.contains("\xFF\xC0"));   // baseline frame
  EXPECT_FALSE(bytes.contains("\xFF\xC2"));  // progressive frame
}

TEST_F(PictureExportTest, BmpIsUncompressed24BitBottomUp) {
  const ExportResult result = ExportPicture(ScopePicture(), File("scope.bmp"), 1);
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  QFile file(result.path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Reads a little-endian number by starting at its highest byte. The cast to uint8_t keeps bytes
  // from 0x80 up from being sign-extended where char is signed.
  const auto field = [&bytes](int offset, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    }
    return value;
  };
  // A row is 512 * 3 = 1536 bytes, already a multiple of four, so there is no padding and the file
  // has 786486 bytes. Stopping here on a mismatch keeps the offsets below inside the array.
  ASSERT_EQ(bytes.size(), 54 + 512 * 512 * 3);
  EXPECT_TRUE(bytes.startsWith("BM"));
  EXPECT_EQ(field(2, 4), 54u + 512 * 512 * 3);
  EXPECT_EQ(field(10, 4), 54u);   // pixels right after the header
  EXPECT_EQ(field(14, 4), 40u);   // info header
  EXPECT_EQ(field(22, 4), 512u);  // positive height: bottom-up
  EXPECT_EQ(field(28, 2), 24u);   // bits per pixel
  EXPECT_EQ(field(30, 4), 0u);    // no compression
  // Rows are stored from the bottom up, pixels in blue, green, red order.
  const auto storedPixel = [&bytes](int x, int y) {
    // For the aqua corner at (448, 448) the row is 511 - 448 = 63 from the bottom, so its bytes
    // start at 54 + 63 * 1536 + 448 * 3 = 98166.
    return bytes.mid(54 + (511 - y) * 1536 + x * 3, 3);
  };
  // The length is given because both colours contain a zero byte, at which a plain C string would
  // end.
  EXPECT_EQ(storedPixel(AquaBlockX, AquaBlockY), QByteArray("\xFF\xFF\x00", 3));
  EXPECT_EQ(storedPixel(YellowBlockX, YellowBlockY), QByteArray("\x00\xFF\xFF", 3));
}

TEST_F(PictureExportTest, BmpRowsArePaddedWhenTheWidthNeedsIt) {
  QImage odd(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) odd.setPixel(x, y, qRgb(40 * x, 80 * y, 10 + x + y));
  }
  ASSERT_EQ(WriteBmp(odd, File("odd.bmp")), std::nullopt);
  // Five pixels take 15 bytes and BMP rows are filled up to a multiple of four, so each takes 16
  // and the file has 102 bytes.
  EXPECT_EQ(QFile(File("odd.bmp")).size(), 54 + 3 * 16);
  EXPECT_TRUE(ReadBack(File("odd.bmp"), "bmp") == odd);
}

TEST_F(PictureExportTest, GifOfMoreThan256ColoursIsQuantized) {
  const QImage picture = GradientPicture();
  const ExportResult result = ExportPicture(picture, File("gradient.gif"), 1);
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(Identify(result.path, "%m %w %h"), "GIF 512 512");

  const QImage back = ReadBack(result.path, "gif");
  ASSERT_EQ(back.size(), picture.size());
  long long distance = 0;
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) distance += ColourDistance(back.pixel(x, y), picture.pixel(x, y));
  }
  // Median cut to 256 colours lands about 7 levels off per channel on this gradient; a palette
  // that did not match its indices would be off by a hundred or more.
  EXPECT_LT(distance / (512 * 512), 40);
}

TEST_F(PictureExportTest, UnknownExtensionWritesNothing) {
  const ExportResult result = ExportPicture(ScopePicture(), File("scope.tif"), 1);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Unknown picture format: .tif");
  EXPECT_TRUE(result.path.isEmpty());
  EXPECT_TRUE(FilesIn(folder_).isEmpty());
}

TEST_F(PictureExportTest, MissingFolderGivesTheSystemsReasonInEveryFormat) {
  const QString missing = File("missing");
  for (const char* name : {"/scope.gif", "/scope.jpg", "/scope.bmp", "/scope.png"}) {
    SCOPED_TRACE(name);
    const ExportResult result = ExportPicture(ScopePicture(), missing + name, 1);
    EXPECT_FALSE(result.ok);
    // All four formats must give the same text, whichever library encodes the picture.
    EXPECT_EQ(result.error, "No such file or directory");
    EXPECT_TRUE(result.path.isEmpty());
  }
  EXPECT_FALSE(QDir(missing).exists());
  EXPECT_TRUE(FilesIn(folder_).isEmpty());
}

TEST_F(PictureExportTest, ExistingFileIsKeptOnFailureAndReplacedOnSuccess) {
  const QString path = File("scope.jpg");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old picture");
  }
  // An empty picture makes libjpeg give up half-way; its message reaches the caller.
  const ExportResult failed = ExportPicture(QImage(), path, 2);
  EXPECT_FALSE(failed.ok);
  EXPECT_THAT(failed.error.toStdString(), HasSubstr("Empty JPEG image"));
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "old picture");
  // The exact list also shows that the attempt left no temporary file beside the old picture.
  EXPECT_EQ(FilesIn(folder_), QStringList{"scope.jpg"});

  const ExportResult replaced = ExportPicture(ScopePicture(), path, 2);
  ASSERT_TRUE(replaced.ok) << replaced.error.toStdString();
  EXPECT_EQ(Identify(path, "%m %w %h"), "JPEG 512 512");
}

// A name that does not lead to a regular file is refused with a message naming it, in every
// format, and left as it was: no device node, FIFO or folder ever becomes a picture.
TEST_F(PictureExportTest, ANameThatIsNoRegularFileIsRefusedAndLeftAsItIs) {
  const std::filesystem::path folder = folder_.Path();
  for (const char* extension : {".gif", ".jpg", ".bmp", ".png"}) {
    // The extension itself names the subfolder, so each format gets a separate set of unusual
    // files.
    const std::filesystem::path here = folder / extension;
    std::filesystem::create_directory(here);
    for (const UnusualFile& special : MakeUnusualFiles(here, false, extension)) {
      SCOPED_TRACE(special.kind + " " + extension);
      // Taken before the export and compared afterwards, so a file that was replaced or changed on
      // the way to the refusal shows.
      const std::string before = Describe(special.path);
      const QString name = QString::fromStdString(special.path);
      const ExportResult result = ExportPicture(ScopePicture(), name, 1);
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.error,
                name + " is not a regular file; only a regular file can be replaced by a picture.");
      EXPECT_EQ(Describe(special.path), before);
    }
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(here)) {
      EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
      ++entries;
    }
    // The entries must still be there: a refusal may not remove what it refused.
    EXPECT_GE(entries, 3u);
  }
}

// A replaced file keeps its permission bits; a link to a regular file stays a link, and the file
// it leads to, in its own folder, is what is replaced.
TEST_F(PictureExportTest, AReplacedFileKeepsItsModeAndALinkStaysALink) {
  const std::filesystem::path folder = folder_.Path();
  const std::filesystem::path elsewhere = folder / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::string real = (elsewhere / "real.bmp").string();
  const std::string link = (folder / "link.bmp").string();
  const std::string plain = (folder / "plain.bmp").string();
  for (const std::string& file : {real, plain}) std::ofstream(file) << "old";
  // Two different and uncommon modes, so a file newly made with the usual default mode could not
  // match both by chance.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::chmod(plain.c_str(), 0604), 0);
  std::filesystem::create_symlink(real, link);

  for (const std::string& name : {link, plain}) {
    const ExportResult result = ExportPicture(ScopePicture(), QString::fromStdString(name), 3);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), real);
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  // The mask drops the file type bits that stat returns in the same field and keeps the permission
  // bits with setuid, setgid and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat(plain.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(Identify(QString::fromStdString(real), "%m %w %h"), "BMP3 512 512");
  EXPECT_EQ(Identify(QString::fromStdString(plain), "%m %w %h"), "BMP3 512 512");
  // Counts the entries of the folder the link leads to. Only real.bmp may remain, with no
  // temporary file next to it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
