#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

namespace canvas {

// A 512 x 512 raster with the drawing rules of the classic Windows device context: a line is
// drawn from its start point up to but excluding its end point, so that a polyline sets every
// joint once, and a filled rectangle excludes its right and bottom edges. Everything outside
// the raster is clipped away.
class Canvas {
 public:
  static constexpr int Size = 512;

  // White, like a freshly created bitmap.
  Canvas();

  void SetPenColour(QRgb colour) { penColour_ = colour; }
  void SetPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
  void SetBrushColour(QRgb colour) { brushColour_ = colour; }
  void SetFont(const QFont& font) { font_ = font; }
  void SetFontColour(QRgb colour) { fontColour_ = colour; }

  void MoveTo(int x, int y);
  // Draws with the pen from the current position towards (x, y), which becomes the current
  // position. A pen wider than one pixel sets a square of that width around every point.
  void LineTo(int x, int y);
  // A polyline that steps one column to the right from each point to the next, as a trace
  // does: it runs through (firstX + k, Ys[k]) for every k.
  struct ColumnLine {
    QRgb Colour = 0;
    std::span<const int32_t> Ys;
  };
  // Draws the lines with a pen one pixel wide, step k of every line, in the order given, before
  // step k + 1 of any, so that a later line covers an earlier one where they meet: pixel for
  // pixel what MoveTo and LineTo draw for each step in that order, straight into the raster.
  // The steps go as far as the shortest line reaches. The pen, its colour and its position are
  // left as they were.
  void DrawColumnLines(int firstX, std::span<const ColumnLine> lines);
  // Fills the pixels left <= x < right, top <= y < bottom with the brush colour.
  void FillRect(int left, int top, int right, int bottom);
  // Draws the text in the font colour with its top-left corner at (x, y) on an opaque box of
  // the brush colour; returns that box.
  QRect TextOut(int x, int y, const QString& text);

  QRgb Pixel(int x, int y) const { return image_.pixel(x, y); }
  // Copies the other canvas's picture, and its screen copy when both are at the same scale.
  // Copied from the same canvas as last time, unchanged since, only what was drawn here since
  // is copied back.
  void CopyFrom(const Canvas& other);
  const QImage& Image() const { return image_; }
  // The rectangle of the picture changed since the last call, empty when nothing did.
  QRect TakeChanged();

  // A screen of more than one device pixel per picture pixel gets a copy of its own: every call
  // above is also drawn there at that density, lines by the same rules as in the picture with a
  // pen as wide as the picture's pixel, and text by the font at that size, so that the screen
  // shows them sharp while the picture stays the exact 512 x 512 raster that is exported and
  // measured. What a call draws in the copy lies within the picture's rectangle that it marks
  // as changed. Scale 1 (the default) keeps no copy. A new scale starts the copy from the
  // picture, enlarged.
  void SetScreenScale(qreal scale);
  qreal ScreenScale() const { return screenScale_; }
  // What a screen at ScreenScale() shows: the sharp copy, or the picture itself at scale 1.
  const QImage& ScreenImage() const;

 private:
  // Marks the pixels left <= x < right, top <= y < bottom, already cut to the picture, as
  // drawn since the last copy and as changed.
  void Touch(int left, int top, int right, int bottom);
  // The line of the picture's pen from (fromX, fromY) to (toX, toY) in the screen copy, the
  // picture's rectangle around it marked as changed.
  void ScreenLine(int64_t fromX, int64_t fromY, int64_t toX, int64_t toY, QRgb colour, int width);
  // The screen copy's pen for the picture's pen of that width, and where a point of the picture
  // drawn with the picture's pen lies on the screen copy, drawn with the screen's.
  int ScreenPenWidth(int width) const;
  int64_t ScreenPoint(int64_t at, int width, int screenWidth) const;
  // Marks the picture's pixels holding the screen copy's left <= x < right, top <= y < bottom
  // (not empty) as drawn and changed.
  void TouchScreen(int64_t left, int64_t top, int64_t right, int64_t bottom);

  QImage image_;
  QRgb penColour_ = qRgb(0, 0, 0);
  int penWidth_ = 1;
  QRgb brushColour_ = qRgb(255, 255, 255);
  QFont font_;
  QRgb fontColour_ = qRgb(0, 0, 0);
  int penX_ = 0;
  int penY_ = 0;

  // A changed picture gets a number that no canvas has had before when it is next copied, so
  // that a copy knows whether its source is still what it copied.
  uint64_t Version() const;
  mutable uint64_t version_;
  mutable bool changedSinceVersion_ = false;
  const Canvas* source_ = nullptr;
  uint64_t sourceVersion_ = 0;
  // For each row of source_, the first of its rows with the same pixels. A graticule has few
  // distinct rows: copied from those, a reset reads memory that stays in the cache, however
  // long ago the last one was, and only writes the picture's.
  std::array<int16_t, Size> sourceRows_{};
  // The pixels left <= x < right, top <= y < bottom; none when left >= right.
  struct Box {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    void Add(int left, int top, int right, int bottom) {
      if (Left >= Right) {
        *this = {left, top, right, bottom};
        return;
      }
      Left = left < Left ? left : Left;
      Top = top < Top ? top : Top;
      Right = right > Right ? right : Right;
      Bottom = bottom > Bottom ? bottom : Bottom;
    }
  };
  // Drawn since the last copy from source_. The traces of a buffer share most rows, so a box
  // around them costs little more to put back than the pixels themselves, in whole pieces of
  // rows.
  Box drawn_;
  Box changed_{0, 0, Size, Size};  // since TakeChanged

  qreal screenScale_ = 1;
  QImage screen_;
  // The screen copy's rows as sourceRows_ the picture's, and the room to find them.
  std::vector<int16_t> screenSourceRows_;
  std::vector<int16_t> screenRowTable_;
};

}  // namespace canvas
