/*
 * Turns the picture into palette indices and streams them line by line through giflib into the
 * device that WritePictureFile provides. Exact indexing is tried first, and the quantizer runs
 * only when the colours do not fit one palette. Both give the same form, so the encoding after
 * them is shared.
 */
#include "export/GifWriter.h"

#include <gif_lib.h>

#include <QHash>
#include <memory>
#include <optional>
#include <vector>

#include "export/PictureFile.h"

namespace picture {

namespace {

constexpr int MaxColours = 256;

// The picture as palette indices, row after row, with the palette they point into.
struct IndexedPicture {
  std::vector<GifColorType> palette;
  std::vector<GifPixelType> indices;
};

GifColorType GifColour(QRgb colour) {
  return {static_cast<GifByteType>(qRed(colour)), static_cast<GifByteType>(qGreen(colour)),
          static_cast<GifByteType>(qBlue(colour))};
}

// Nothing when the picture holds more colours than a GIF palette.
std::optional<IndexedPicture> ExactlyIndexed(const QImage& rgb) {
  IndexedPicture indexed;
  indexed.indices.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height());
  QHash<QRgb, GifPixelType> indexOf;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      // Drops the alpha byte, so that only red, green and blue decide whether two pixels share an
      // entry.
      const QRgb colour = row[x] & RGB_MASK;
      auto found = indexOf.constFind(colour);
      if (found == indexOf.constEnd()) {
        // Checked before inserting: 256 colours still fit, the 257th gives up. An index therefore
        // stays within 0 to 255.
        if (indexOf.size() == MaxColours) return std::nullopt;
        // The size is taken before the insertion, so the new index is the position at which the
        // palette receives the colour next: 0 for the first one.
        found = indexOf.insert(colour, static_cast<GifPixelType>(indexOf.size()));
        indexed.palette.push_back(GifColour(colour));
      }
      indexed.indices.push_back(*found);
    }
  }
  return indexed;
}

// Nothing when giflib runs out of memory.
std::optional<IndexedPicture> QuantizedIndexed(const QImage& rgb) {
  const std::size_t pixelCount = static_cast<std::size_t>(rgb.width()) * rgb.height();
  // The quantizer wants each colour channel as an array of its own.
  std::vector<GifByteType> red, green, blue;
  red.reserve(pixelCount);
  green.reserve(pixelCount);
  blue.reserve(pixelCount);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      red.push_back(static_cast<GifByteType>(qRed(row[x])));
      green.push_back(static_cast<GifByteType>(qGreen(row[x])));
      blue.push_back(static_cast<GifByteType>(qBlue(row[x])));
    }
  }
  IndexedPicture indexed;
  indexed.indices.resize(pixelCount);
  indexed.palette.resize(MaxColours);
  // Goes in as the most colours allowed and comes back as the number used, to which the palette is
  // then cut.
  int colourCount = MaxColours;
  if (GifQuantizeBuffer(static_cast<unsigned>(rgb.width()), static_cast<unsigned>(rgb.height()),
                        &colourCount, red.data(), green.data(), blue.data(), indexed.indices.data(),
                        indexed.palette.data()) != GIF_OK) {
    return std::nullopt;
  }
  indexed.palette.resize(static_cast<std::size_t>(colourCount));
  return indexed;
}

// giflib's output callback; UserData is the device given to EGifOpen. A short count or the -1 of a
// failed write differs from length, which giflib takes as a write error.
int WriteToDevice(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<QIODevice*>(gif->UserData);
  return static_cast<int>(out->write(reinterpret_cast<const char*>(data), length));
}

QString GifMessage(int errorCode) { return QString::fromLatin1(GifErrorString(errorCode)); }

WriteError EncodeGif(const QImage& picture, QIODevice& out) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  std::optional<IndexedPicture> indexed = ExactlyIndexed(rgb);
  if (!indexed) indexed = QuantizedIndexed(rgb);
  if (!indexed) return GifMessage(E_GIF_ERR_NOT_ENOUGH_MEM);

  // A GIF palette holds a power of two entries, at least two.
  const int bits = GifBitSize(static_cast<int>(indexed->palette.size()));
  // Fills up with black: 5 colours need 3 bits, so 3 unused entries bring the palette to 8. A
  // single colour gets 1 bit and 2 entries.
  indexed->palette.resize(std::size_t{1} << bits, GifColorType{0, 0, 0});
  const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> palette(
      GifMakeMapObject(1 << bits, indexed->palette.data()), GifFreeMapObject);
  if (!palette) return GifMessage(E_GIF_ERR_NOT_ENOUGH_MEM);

  int errorCode = 0;
  GifFileType* gif = EGifOpen(&out, WriteToDevice, &errorCode);
  if (gif == nullptr) return GifMessage(errorCode);
  const int width = rgb.width();
  // The image brings no palette of its own (nullptr), so its indices refer to the screen's.
  bool written = EGifPutScreenDesc(gif, width, rgb.height(), 8, 0, palette.get()) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, width, rgb.height(), false, nullptr) == GIF_OK;
  for (int y = 0; written && y < rgb.height(); ++y) {
    written = EGifPutLine(gif, indexed->indices.data() + static_cast<std::size_t>(y) * width,
                          width) == GIF_OK;
  }
  // Read before closing, which frees gif.
  if (!written) errorCode = gif->Error;
  // Closing writes the trailer and frees the handle even when a write went wrong before.
  int closeError = 0;
  // An error on closing counts only if all went well until then; otherwise the first cause is the
  // one reported.
  if (EGifCloseFile(gif, &closeError) != GIF_OK && written) {
    written = false;
    errorCode = closeError;
  }
  if (!written) return GifMessage(errorCode);
  return std::nullopt;
}

}  // namespace

WriteError WriteGif(const QImage& picture, const QString& path) {
  return WritePictureFile(path, [&picture](QIODevice& out) { return EncodeGif(picture, out); });
}

}  // namespace picture
