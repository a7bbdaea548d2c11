#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

namespace canvas {

namespace {

// Wide enough for the products of two coordinate spans of the full int range.
__extension__ typedef __int128 WideInt;

// The minor-axis offset of step t of a line that moves minorDelta over steps is
// t * minorDelta / steps rounded to the nearest integer, a tie going back towards the start (the
// choice of the classic Bresenham decision variable). Walked step by step with the remainder, so
// that each pixel costs an addition, not a division.
class MinorWalk {
 public:
  MinorWalk(int64_t first, int64_t minorDelta, int64_t steps)
      : increment_(2 * std::abs(minorDelta)), divisor_(2 * steps), sign_(minorDelta < 0 ? -1 : 1) {
    constexpr int64_t Narrow = int64_t{1} << 30;
    if (first == 0) {  // a line that starts on the picture: no division at all
      remainder_ = steps - 1;
    } else if (first < Narrow && std::abs(minorDelta) < Narrow) {  // on or near the picture
      const int64_t numerator = 2 * first * std::abs(minorDelta) + steps - 1;
      share_ = numerator / divisor_;
      remainder_ = numerator % divisor_;
    } else {
      const WideInt numerator = WideInt{2} * first * std::abs(minorDelta) + steps - 1;
      share_ = static_cast<int64_t>(numerator / divisor_);
      remainder_ = static_cast<int64_t>(numerator % divisor_);
    }
  }
  int64_t Offset() const { return sign_ * share_; }
  void Next() {
    remainder_ += increment_;  // increment_ <= divisor_, so one carry at most
    if (remainder_ >= divisor_) {
      remainder_ -= divisor_;
      ++share_;
    }
  }

 private:
  int64_t increment_;
  int64_t divisor_;
  int64_t sign_;
  int64_t share_ = 0;
  int64_t remainder_ = 0;
};

// Pixels to write: a square of Side x Side, rows Stride pixels apart.
struct Raster {
  QRgb* Pixels;
  int64_t Stride;
  int64_t Side;
  QRgb* At(int64_t x, int64_t y) const { return Pixels + y * Stride + x; }
};

// An image shared with a copy gets pixels of its own here, in rows of the usual length.
Raster RasterOf(QImage& image) {
  return {reinterpret_cast<QRgb*>(image.bits()),
          static_cast<int64_t>(image.bytesPerLine() / qsizetype{sizeof(QRgb)}),
          static_cast<int64_t>(image.width())};
}

// The pixels left <= x < right, top <= y < bottom; none when left >= right.
struct Bounds {
  int64_t Left = 0;
  int64_t Top = 0;
  int64_t Right = 0;
  int64_t Bottom = 0;
};

// Sets the pixels left <= x < right, top <= y < bottom, as far as they lie on the raster.
void Fill(const Raster& raster, int64_t left, int64_t top, int64_t right, int64_t bottom,
          QRgb colour) {
  left = std::max<int64_t>(left, 0);
  right = std::min<int64_t>(right, raster.Side);
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, raster.Side);
  for (int64_t row = top; row < bottom; ++row) {
    std::fill(raster.At(left, row), raster.At(std::max(left, right), row), colour);
  }
}

// The line from its start point up to but excluding its end point, a square of the pen's width
// set around every point of it; returns the box of what it may have set on the raster.
Bounds DrawLine(const Raster& raster, int64_t fromX, int64_t fromY, int64_t toX, int64_t toY,
                int width, QRgb colour) {
  const int64_t dx = toX - fromX;
  const int64_t dy = toY - fromY;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  const int64_t majorStart = xMajor ? fromX : fromY;
  const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t minorStart = xMajor ? fromY : fromX;
  const int64_t minorDelta = xMajor ? dy : dx;
  if (steps == 0) return {};

  // Walk only the steps whose pen square can touch the raster, so that a line to a point far
  // outside costs no more than one across it.
  const int64_t side = raster.Side;
  const int64_t lowest = width / 2 - width + 1;
  const int64_t highest = side - 1 + width / 2;
  int64_t first = 0;
  int64_t last = steps - 1;
  if (majorStep > 0) {
    first = std::max(first, lowest - majorStart);
    last = std::min(last, highest - majorStart);
  } else {
    first = std::max(first, majorStart - highest);
    last = std::min(last, majorStart - lowest);
  }
  if (first > last) return {};
  MinorWalk walk(first, minorDelta, steps);
  Bounds box;
  {
    // The minor offsets grow steadily from the first step's towards the end point's, which
    // bound them; the pen reaches its half width around each point.
    const int64_t majorFirst = majorStart + majorStep * first;
    const int64_t majorLast = majorStart + majorStep * last;
    const int64_t minorFirst = minorStart + walk.Offset();
    const int64_t minorEnd = minorStart + minorDelta;
    const int64_t low = -width / 2;
    const int64_t high = low + width;
    const auto cut = [side](int64_t value) { return std::clamp<int64_t>(value, 0, side); };
    const int64_t majorLow = cut(std::min(majorFirst, majorLast) + low);
    const int64_t majorHigh = cut(std::max(majorFirst, majorLast) + high);
    const int64_t minorLow = cut(std::min(minorFirst, minorEnd) + low);
    const int64_t minorHigh = cut(std::max(minorFirst, minorEnd) + high);
    box = xMajor ? Bounds{majorLow, minorLow, majorHigh, minorHigh}
                 : Bounds{minorLow, majorLow, minorHigh, majorHigh};
  }
  if (width == 1) {  // the traces: one pixel a step, the common case by far
    // The steps already lie on the raster along the major axis; only the minor one can leave.
    const int64_t majorStride = xMajor ? 1 : raster.Stride;
    const int64_t minorStride = xMajor ? raster.Stride : 1;
    for (int64_t t = first; t <= last; ++t, walk.Next()) {
      const int64_t minor = minorStart + walk.Offset();
      if (minor >= 0 && minor < side) {
        raster.Pixels[(majorStart + majorStep * t) * majorStride + minor * minorStride] = colour;
      }
    }
    return box;
  }
  // The squares of the steps that keep one minor position make one box: each is set once.
  const int64_t low = -width / 2;
  const auto fill = [&](int64_t majorFrom, int64_t majorTo, int64_t minor) {
    const int64_t majorLow = std::min(majorFrom, majorTo) + low;
    const int64_t majorHigh = std::max(majorFrom, majorTo) + low + width;
    if (xMajor) {
      Fill(raster, majorLow, minor + low, majorHigh, minor + low + width, colour);
    } else {
      Fill(raster, minor + low, majorLow, minor + low + width, majorHigh, colour);
    }
  };
  int64_t runFrom = majorStart + majorStep * first;
  int64_t runMinor = minorStart + walk.Offset();
  for (int64_t t = first + 1; t <= last; ++t) {
    walk.Next();
    const int64_t minor = minorStart + walk.Offset();
    if (minor == runMinor) continue;
    fill(runFrom, majorStart + majorStep * (t - 1), runMinor);
    runFrom = majorStart + majorStep * t;
    runMinor = minor;
  }
  fill(runFrom, majorStart + majorStep * last, runMinor);
  return box;
}

// What DrawLine sets for a line that moves to the right (fromX < toX), as the screen copy's
// trace steps do, set column by column: the pen's squares around a line's points, whose minor
// positions move by at most one a step, cover one run of rows in each column, found from the
// walk's rounding at the run's first and last point, not point by point. Returns the box of
// what it set on the raster.
Bounds DrawRightwardLine(const Raster& raster, int64_t fromX, int64_t fromY, int64_t toX,
                         int64_t toY, int width, QRgb colour) {
  const int64_t dx = toX - fromX;
  const int64_t dy = toY - fromY;
  const int64_t rise = std::abs(dy);
  const int64_t down = dy < 0 ? -1 : 1;
  const int64_t half = width / 2;
  const bool xMajor = dx >= rise;
  // For a point t, its offset along the minor axis (DrawLine's rounding); along the major one,
  // the first point at or past an offset, the inverse of that rounding.
  const auto minorOffset = [](int64_t t, int64_t delta, int64_t steps) {
    return (2 * t * delta + steps - 1) / (2 * steps);
  };
  const auto firstAtMinor = [](int64_t offset, int64_t delta, int64_t steps) {
    if (offset <= 0) return int64_t{0};
    const int64_t numerator = 2 * offset * steps - steps + 1;
    return (numerator + 2 * delta - 1) / (2 * delta);
  };
  const int64_t lastColumn = xMajor ? dx - 1 : minorOffset(rise - 1, dx, rise);
  const int64_t side = raster.Side;
  Bounds box{side, side, 0, 0};
  const int64_t firstX = std::max<int64_t>(fromX - half, 0);
  const int64_t endX = std::min<int64_t>(fromX + lastColumn - half + width, side);
  for (int64_t x = firstX; x < endX; ++x) {
    // The points whose squares reach column x lie at x offsets low .. high from the start.
    const int64_t low = x - fromX + half - width + 1;
    const int64_t high = x - fromX + half;
    int64_t firstRow = 0;  // of the points' rows, before the pen's reach around them
    int64_t lastRow = 0;
    if (xMajor) {
      const int64_t first = std::max<int64_t>(low, 0);
      const int64_t last = std::min(high, dx - 1);
      firstRow = fromY + down * minorOffset(first, rise, dx);
      lastRow = fromY + down * minorOffset(last, rise, dx);
    } else {
      const int64_t first = firstAtMinor(low, dx, rise);
      const int64_t last = std::min(firstAtMinor(high + 1, dx, rise) - 1, rise - 1);
      firstRow = fromY + down * first;
      lastRow = fromY + down * last;
    }
    const int64_t top = std::max<int64_t>(std::min(firstRow, lastRow) - half, 0);
    const int64_t bottom = std::min<int64_t>(std::max(firstRow, lastRow) - half + width, side);
    if (top >= bottom) continue;
    QRgb* pixel = raster.At(x, top);
    for (int64_t y = top; y < bottom; ++y, pixel += raster.Stride) *pixel = colour;
    box.Left = std::min(box.Left, x);
    box.Right = x + 1;
    box.Top = std::min(box.Top, top);
    box.Bottom = std::max(box.Bottom, bottom);
  }
  return box;
}

// A square image of that side whose rows lie a cache line more than a power of two apart: at
// 2 KiB (the picture's) or 4 KiB (its screen copy's at scale 2) every pixel of a column falls
// into the same few sets of the processor's caches, and the traces, which run down the columns,
// would keep evicting their own pixels and those of the graticule they are put back from.
QImage PaddedImage(int side) {
  const int64_t rowPixels = side + 16;
  QRgb* pixels = new QRgb[static_cast<size_t>(rowPixels * side)]();
  return QImage(
      reinterpret_cast<uchar*>(pixels), side, side,
      static_cast<qsizetype>(rowPixels * int64_t{sizeof(QRgb)}), QImage::Format_RGB32,
      [](void* owned) { delete[] static_cast<QRgb*>(owned); }, pixels);
}

// For each row, the first row of the image with the same pixels, into `first`; found through
// `table`, room for the rows' hashes (a power of two, at least twice the rows), so that a reset
// allocates nothing even when its source is new.
void FirstOfEqualRows(const QImage& image, std::span<int16_t> first, std::span<int16_t> table) {
  const auto width = static_cast<size_t>(image.width());
  const size_t rowBytes = sizeof(QRgb) * width;
  const size_t mask = table.size() - 1;
  const auto row = [&image](int y) { return image.constScanLine(y); };
  std::fill(table.begin(), table.end(), int16_t{-1});
  for (int y = 0; y < image.height(); ++y) {
    uint64_t hash = 14695981039346656037u;  // FNV-1a, a word at a time
    const auto* words = reinterpret_cast<const uint32_t*>(row(y));
    for (size_t k = 0; k < width; ++k) hash = (hash ^ words[k]) * 1099511628211u;
    size_t entry = hash & mask;
    while (table[entry] >= 0 && std::memcmp(row(table[entry]), row(y), rowBytes) != 0) {
      entry = (entry + 1) & mask;
    }
    if (table[entry] < 0) table[entry] = static_cast<int16_t>(y);
    first[static_cast<size_t>(y)] = table[entry];
  }
}

uint64_t NextVersion() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

Canvas::Canvas() : image_(PaddedImage(Size)), version_(NextVersion()) {
  image_.fill(qRgb(255, 255, 255));
}

uint64_t Canvas::Version() const {
  if (changedSinceVersion_) {
    version_ = NextVersion();
    changedSinceVersion_ = false;
  }
  return version_;
}

void Canvas::Touch(int left, int top, int right, int bottom) {
  if (left >= right || top >= bottom) return;
  drawn_.Add(left, top, right, bottom);
  changed_.Add(left, top, right, bottom);
  changedSinceVersion_ = true;
}

QRect Canvas::TakeChanged() {
  const Box changed = std::exchange(changed_, Box{});
  if (changed.Left >= changed.Right) return {};
  return {changed.Left, changed.Top, changed.Right - changed.Left, changed.Bottom - changed.Top};
}

void Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Canvas::LineTo(int x, int y) {
  const Bounds box = DrawLine(RasterOf(image_), penX_, penY_, x, y, penWidth_, penColour_);
  Touch(static_cast<int>(box.Left), static_cast<int>(box.Top), static_cast<int>(box.Right),
        static_cast<int>(box.Bottom));
  if (screenScale_ != 1) ScreenLine(penX_, penY_, x, y, penColour_, penWidth_);
  penX_ = x;
  penY_ = y;
}

void Canvas::DrawColumnLines(int firstX, std::span<const ColumnLine> lines) {
  if (lines.empty()) return;
  size_t points = lines.front().Ys.size();
  for (const ColumnLine& line : lines) points = std::min(points, line.Ys.size());
  const Raster raster = RasterOf(image_);
  const bool toScreen = screenScale_ != 1;
  const Raster screen = toScreen ? RasterOf(screen_) : Raster{};
  const int screenWidth = ScreenPenWidth(1);
  Bounds onScreen{screen.Side, screen.Side, 0, 0};
  // Around the pixels set; empty while left >= right.
  int64_t left = Size;
  int64_t right = 0;
  int64_t top = Size;
  int64_t bottom = 0;
  // The pixels from <= y < to of column x that lie on the picture.
  const auto column = [&](int64_t x, int64_t from, int64_t to, QRgb colour) {
    if (x < 0 || x >= Size) return;
    const int64_t first = std::max<int64_t>(from, 0);
    const int64_t end = std::min<int64_t>(to, Size);
    if (first >= end) return;
    QRgb* pixel = raster.At(x, first);
    for (int64_t y = first; y < end; ++y, pixel += raster.Stride) *pixel = colour;
    left = std::min(left, x);
    right = std::max(right, x + 1);
    top = std::min(top, first);
    bottom = std::max(bottom, end);
  };
  const auto onScreenAt = [&](int64_t point) { return ScreenPoint(point, 1, screenWidth); };
  for (size_t k = 0; k + 1 < points; ++k) {
    const int64_t x = firstX + static_cast<int64_t>(k);
    const int64_t screenX = toScreen ? onScreenAt(x) : 0;
    const int64_t nextScreenX = toScreen ? onScreenAt(x + 1) : 0;
    for (const ColumnLine& line : lines) {
      const int64_t from = line.Ys[k];
      const int64_t to = line.Ys[k + 1];
      if (toScreen) {
        const Bounds set = DrawRightwardLine(screen, screenX, onScreenAt(from), nextScreenX,
                                             onScreenAt(to), screenWidth, line.Colour);
        if (set.Left < set.Right) {
          onScreen = {std::min(onScreen.Left, set.Left), std::min(onScreen.Top, set.Top),
                      std::max(onScreen.Right, set.Right), std::max(onScreen.Bottom, set.Bottom)};
        }
      }
      // A step of one row or none is a pixel of the first column. A steeper one sets a pixel in
      // every row from its start up to but excluding its end, and moves to the next column
      // past its middle, a row exactly at the middle staying in the first (the rounding of
      // LineTo's walk).
      const int64_t rows = std::max<int64_t>(std::abs(to - from), 1);
      const int64_t inFirst = rows / 2 + 1;
      if (to >= from) {
        column(x, from, from + inFirst, line.Colour);
        column(x + 1, from + inFirst, from + rows, line.Colour);
      } else {
        column(x, from - inFirst + 1, from + 1, line.Colour);
        column(x + 1, from - rows + 1, from - inFirst + 1, line.Colour);
      }
    }
  }
  if (left < right) {
    Touch(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
          static_cast<int>(bottom));
  }
  if (onScreen.Left < onScreen.Right) {
    TouchScreen(onScreen.Left, onScreen.Top, onScreen.Right, onScreen.Bottom);
  }
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
  if (screenScale_ != 1) {
    QPainter painter(&screen_);
    painter.fillRect(QRectF(left, top, right - left, bottom - top), QColor(brushColour_));
  }
  const int clippedLeft = std::clamp(left, 0, Size);
  const int clippedRight = std::clamp(right, clippedLeft, Size);
  const int clippedTop = std::clamp(top, 0, Size);
  const int clippedBottom = std::clamp(bottom, clippedTop, Size);
  Touch(clippedLeft, clippedTop, clippedRight, clippedBottom);
  const Raster raster = RasterOf(image_);
  for (int row = clippedTop; row < clippedBottom; ++row) {
    std::fill(raster.At(clippedLeft, row), raster.At(clippedRight, row), brushColour_);
  }
}

QRect Canvas::TextOut(int x, int y, const QString& text) {
  QRect box;
  const auto write = [&](QImage& image) {
    QPainter painter(&image);
    painter.setFont(font_);
    const QFontMetrics metrics = painter.fontMetrics();
    box = QRect(x, y, metrics.horizontalAdvance(text), metrics.height());
    painter.fillRect(box, QColor(brushColour_));
    painter.setPen(QColor(fontColour_));
    painter.drawText(x, y + metrics.ascent(), text);
  };
  if (screenScale_ != 1) write(screen_);
  write(image_);
  // The painter may reach beyond the box (an italic's overhang, a tall accent): the whole
  // picture counts as drawn.
  Touch(0, 0, Size, Size);
  return box;
}

void Canvas::CopyFrom(const Canvas& other) {
  // Copied into the pixels we own rather than shared: the picture is written again at once,
  // and a shared image would be detached, that is allocated anew, for every buffer.
  if (&other == this) return;
  const Raster raster = RasterOf(image_);
  const uint64_t otherVersion = other.Version();
  if (source_ != &other || sourceVersion_ != otherVersion) {
    drawn_ = {0, 0, Size, Size};
    std::array<int16_t, 2 * Size> table;
    FirstOfEqualRows(other.image_, sourceRows_, table);
    if (screenScale_ != 1 && other.screenScale_ == screenScale_) {
      FirstOfEqualRows(other.screen_, screenSourceRows_, screenRowTable_);
    }
  }
  const Box reset = drawn_;
  if (drawn_.Left < drawn_.Right) {
    const auto width = static_cast<size_t>(drawn_.Right - drawn_.Left);
    for (int y = drawn_.Top; y < drawn_.Bottom; ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(
          other.image_.constScanLine(sourceRows_[static_cast<size_t>(y)]));
      std::memcpy(raster.At(drawn_.Left, y), from + drawn_.Left, sizeof(QRgb) * width);
    }
    Touch(drawn_.Left, drawn_.Top, drawn_.Right, drawn_.Bottom);
  }
  drawn_ = {};
  source_ = &other;
  sourceVersion_ = otherVersion;
  changedSinceVersion_ = true;
  if (screenScale_ == 1) return;
  if (other.screenScale_ != screenScale_) {
    SetScreenScale(screenScale_);
    return;
  }
  if (reset.Left >= reset.Right) return;
  // Whatever the screen copy got lies within the picture's box drawn in, at its density.
  const int side = screen_.width();
  const auto low = [this, side](int at) {
    return std::clamp(static_cast<int>(std::floor(at * screenScale_)), 0, side);
  };
  const auto high = [this, side](int at) {
    return std::clamp(static_cast<int>(std::ceil(at * screenScale_)), 0, side);
  };
  // Each row from the first of the source's rows with the same pixels, as the picture's.
  const int left = low(reset.Left);
  const auto bytes = static_cast<size_t>(high(reset.Right) - left) * sizeof(QRgb);
  const Raster screen = RasterOf(screen_);
  for (int y = low(reset.Top); y < high(reset.Bottom); ++y) {
    const uchar* from = other.screen_.constScanLine(screenSourceRows_[static_cast<size_t>(y)]);
    std::memcpy(screen.At(left, y), reinterpret_cast<const QRgb*>(from) + left, bytes);
  }
}

void Canvas::SetScreenScale(qreal scale) {
  screenScale_ = scale > 1 ? scale : 1;
  if (screenScale_ == 1) {
    screen_ = QImage();
    return;
  }
  const int side = static_cast<int>(std::ceil(Size * screenScale_));
  screen_ = PaddedImage(side);
  {
    // Enlarged in place: a scaled copy would double the copy's memory for a moment.
    QPainter painter(&screen_);
    painter.drawImage(QRect(0, 0, side, side), image_);
  }
  screen_.setDevicePixelRatio(screenScale_);
  screenSourceRows_.assign(static_cast<size_t>(side), 0);
  screenRowTable_.assign(std::bit_ceil(2 * static_cast<size_t>(side)), -1);
  // The next copy into this canvas, and from it, is whole.
  source_ = nullptr;
  changedSinceVersion_ = true;
  changed_ = {0, 0, Size, Size};
}

const QImage& Canvas::ScreenImage() const {
  return screenScale_ == 1 ? image_ : screen_;
}

int Canvas::ScreenPenWidth(int width) const {
  return std::max(1, static_cast<int>(std::lround(width * screenScale_)));
}

int64_t Canvas::ScreenPoint(int64_t at, int width, int screenWidth) const {
  // The pen covers the pixels p - width / 2 <= x < p - width / 2 + width of a point p; at the
  // screen's density the same span of the screen, the pen's square as wide as that many of the
  // picture's pixels.
  return static_cast<int64_t>(std::floor(static_cast<double>(at - width / 2) * screenScale_)) +
         screenWidth / 2;
}

void Canvas::TouchScreen(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // The picture's pixels that hold those of the screen.
  const auto down = [this](int64_t at) {
    return static_cast<int>(std::clamp<int64_t>(
        static_cast<int64_t>(std::floor(static_cast<double>(at) / screenScale_)), 0, Size));
  };
  Touch(down(left), down(top), down(right - 1) + 1, down(bottom - 1) + 1);
}

void Canvas::ScreenLine(int64_t fromX, int64_t fromY, int64_t toX, int64_t toY, QRgb colour,
                        int width) {
  const int screenWidth = ScreenPenWidth(width);
  const auto at = [&](int64_t point) { return ScreenPoint(point, width, screenWidth); };
  const Bounds box =
      DrawLine(RasterOf(screen_), at(fromX), at(fromY), at(toX), at(toY), screenWidth, colour);
  if (box.Left < box.Right && box.Top < box.Bottom) {
    TouchScreen(box.Left, box.Top, box.Right, box.Bottom);
  }
}

}  // namespace canvas
