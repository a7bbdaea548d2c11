#include "app/XyView.h"

#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "measure/ScopeGeometry.h"
#include "scope/TraceColours.h"

namespace app {

XyView::XyView(QWidget* parent) : QWidget(parent) {
  dotted_.reserve(audio::FramesPerBuffer);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 200);
}

void XyView::Show(measure::BufferFrames frames, const scope::TraceView& view) {
  std::copy(frames.begin(), frames.end(), frames_.begin());
  view_ = view;
  shown_ = true;
  stale_ = true;
  // Minimised, or folded away in its splitter, the view draws nothing: the picture is brought
  // up to date when it is shown again.
  const QWindow* screen = window()->windowHandle();
  if (screen == nullptr || !screen->isExposed() || visibleRegion().isEmpty()) return;
  // Only the box that the last dots and the new ones cover goes to the screen.
  update(Redraw());
}

const QImage& XyView::Grid() {
  const qreal ratio = devicePixelRatioF();
  if (grid_.size() == size() * ratio && grid_.devicePixelRatio() == ratio) return grid_;
  grid_ = QImage(size() * ratio, QImage::Format_RGB32);
  grid_.setDevicePixelRatio(ratio);
  QPainter painter(&grid_);
  painter.fillRect(rect(), Qt::black);
  const int side = std::min(width(), height());
  painter.translate((width() - side) / 2.0, (height() - side) / 2.0);
  painter.scale(side / 512.0, side / 512.0);
  painter.setPen(QPen(QColor(60, 60, 60), 0));
  for (int line = measure::ScopeCentreY % measure::ScopeDivHeight; line <= 512;
       line += measure::ScopeDivHeight) {
    painter.drawLine(QLineF(0, line, 512, line));
    painter.drawLine(QLineF(line, 0, line, 512));
  }
  return grid_;
}

QRect XyView::Redraw() {
  const QImage& grid = Grid();
  // The dots are set straight into the picture's pixels: through a painter each point would be
  // mapped and stroked on its own, for one pixel apiece. Only the last buffer's dots are put
  // back from the grid, not the whole picture.
  if (picture_.size() != grid.size() || picture_.devicePixelRatio() != grid.devicePixelRatio()) {
    picture_ = grid.copy();
    dotted_.clear();
    dottedBox_ = QRect();
  }
  stale_ = false;
  const int32_t stride = static_cast<int32_t>(picture_.bytesPerLine() / sizeof(QRgb));
  const auto* gridPixels = reinterpret_cast<const QRgb*>(grid.constBits());
  auto* pixels = reinterpret_cast<QRgb*>(picture_.bits());
  for (const int32_t at : dotted_) pixels[at] = gridPixels[at];
  dotted_.clear();
  const QRect putBack = dottedBox_;
  const int32_t columns = picture_.width();
  const int32_t rows = picture_.height();
  int32_t left = columns;
  int32_t top = rows;
  int32_t right = -1;
  int32_t bottom = -1;
  const double ratio = grid.devicePixelRatio();
  if (shown_ && view_.A.SwitchDown && view_.B.SwitchDown) {
    const double side = std::min(width(), height());
    const double scale = side / 512.0 * ratio;
    const double x0 = (width() - side) / 2.0 * ratio;
    const double y0 = (height() - side) / 2.0 * ratio;
    // B's colour: the dots are B's level at each of A's.
    const QRgb colour = QColor(scope::TraceColourB).rgb();
    const measure::BufferFrames frames(frames_);
    for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
      const int32_t x = 2 * measure::ScopeCentreX -
                        scope::TraceY(measure::Sample(frames, frame, measure::Channel::A), view_.A,
                                      view_.RawDataDown);
      const int32_t y = scope::TraceY(measure::Sample(frames, frame, measure::Channel::B), view_.B,
                                      view_.RawDataDown);
      const auto column = static_cast<int32_t>(std::floor(x0 + (x + 0.5) * scale));
      const auto row = static_cast<int32_t>(std::floor(y0 + (y + 0.5) * scale));
      if (column < 0 || row < 0 || column >= columns || row >= rows) {
        continue;
      }
      const int32_t at = row * stride + column;
      pixels[at] = colour;
      dotted_.push_back(at);
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  dottedBox_ = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  const QRect changed = putBack.united(dottedBox_);
  if (changed.isNull()) return {};
  // In the widget's pixels, a pixel to spare on each side for the rounding.
  return QRect(QPoint(static_cast<int>(changed.left() / ratio) - 1,
                      static_cast<int>(changed.top() / ratio) - 1),
               QPoint(static_cast<int>(changed.right() / ratio) + 1,
                      static_cast<int>(changed.bottom() / ratio) + 1));
}

void XyView::paintEvent(QPaintEvent*) {
  const QImage& grid = Grid();
  if (stale_ || picture_.size() != grid.size() ||
      picture_.devicePixelRatio() != grid.devicePixelRatio()) {
    Redraw();
  }
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

}  // namespace app
