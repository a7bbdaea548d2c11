/*
 * Builds the whole bitmap in memory and hands it to WritePictureFile's device in a single write.
 * The row and pixel sizes are worked out first, because the header states them ahead of the
 * pixels.
 */
#include "export/BmpWriter.h"

#include <cstdint>

#include "export/PictureFile.h"

namespace picture {

namespace {

constexpr uint32_t HeaderBytes = 54;
constexpr uint32_t InfoHeaderBytes = 40;
constexpr uint32_t PixelsPerMetre = 3780;  // 96 dots per inch

// Shifts out the lowest byte first, so the result does not depend on the host's byte order: 54 in
// 4 bytes becomes 36 00 00 00 in hex. byteCount may be at most 4, the width of value.
void AppendLittleEndian(QByteArray& bytes, uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray BmpBytes(const QImage& picture) {
  // This format keeps blue first in memory, as the file needs it, so rows are copied without
  // swapping.
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  const auto width = static_cast<uint32_t>(bgr.width());
  const auto height = static_cast<uint32_t>(bgr.height());
  const uint32_t rowBytes = width * 3;
  // Rounds up to a multiple of 4: a width of 5 gives 15 row bytes and a stride of 16.
  const uint32_t stride = (rowBytes + 3) / 4 * 4;
  const uint32_t pixelBytes = stride * height;

  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(HeaderBytes + pixelBytes));
  bytes.append("BM");
  AppendLittleEndian(bytes, HeaderBytes + pixelBytes, 4);
  AppendLittleEndian(bytes, 0, 4);  // reserved
  AppendLittleEndian(bytes, HeaderBytes, 4);
  AppendLittleEndian(bytes, InfoHeaderBytes, 4);
  AppendLittleEndian(bytes, width, 4);
  AppendLittleEndian(bytes, height, 4);  // positive: the rows run bottom-up
  AppendLittleEndian(bytes, 1, 2);       // planes
  AppendLittleEndian(bytes, 24, 2);      // bits per pixel
  AppendLittleEndian(bytes, 0, 4);       // no compression
  AppendLittleEndian(bytes, pixelBytes, 4);
  AppendLittleEndian(bytes, PixelsPerMetre, 4);
  AppendLittleEndian(bytes, PixelsPerMetre, 4);
  AppendLittleEndian(bytes, 0, 4);  // colours used: all of 24 bits
  AppendLittleEndian(bytes, 0, 4);  // important colours: all

  for (int y = bgr.height() - 1; y >= 0; --y) {
    // Copies rowBytes only, since QImage pads its scan lines by its own rule.
    bytes.append(reinterpret_cast<const char*>(bgr.constScanLine(y)), rowBytes);
    bytes.append(static_cast<qsizetype>(stride - rowBytes), '\0');
  }
  return bytes;
}

}  // namespace

WriteError WriteBmp(const QImage& picture, const QString& path) {
  return WritePictureFile(path, [&picture](QIODevice& out) -> WriteError {
    const QByteArray bytes = BmpBytes(picture);
    if (out.write(bytes) != bytes.size()) return out.errorString();
    return std::nullopt;
  });
}

}  // namespace picture
