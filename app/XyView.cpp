#include "app/XyView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "measure/ScopeGeometry.h"
#include "measure/TraceColours.h"

XyView::XyView(QWidget* parent) : QWidget(parent) {
  dotted_.reserve(capture::FramesPerBuffer);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 200);
}

void XyView::Show(BufferFrames frames, const TraceView& view) {
  std::copy(frames.begin(), frames.end(), frames_.begin());
  view_ = view;
  shown_ = true;
  update();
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
  for (int line = ScopeCentreY % ScopeDivHeight; line <= 512; line += ScopeDivHeight) {
    painter.drawLine(QLineF(0, line, 512, line));
    painter.drawLine(QLineF(line, 0, line, 512));
  }
  return grid_;
}

void XyView::paintEvent(QPaintEvent*) {
  const QImage& grid = Grid();
  QPainter painter(this);
  if (!shown_ || !view_.A.SwitchDown || !view_.B.SwitchDown) {
    painter.drawImage(0, 0, grid);
    return;
  }
  // The dots set straight into the picture's pixels: through a painter each point would be
  // mapped and stroked on its own, for one pixel apiece. Only the last buffer's dots are put
  // back from the grid, not the whole picture.
  if (picture_.size() != grid.size() || picture_.devicePixelRatio() != grid.devicePixelRatio()) {
    picture_ = grid.copy();
    dotted_.clear();
  }
  const auto* gridPixels = reinterpret_cast<const QRgb*>(grid.constBits());
  auto* pixels = reinterpret_cast<QRgb*>(picture_.bits());
  for (const int32_t at : dotted_) pixels[at] = gridPixels[at];
  dotted_.clear();
  const double ratio = grid.devicePixelRatio();
  const double side = std::min(width(), height());
  const double scale = side / 512.0 * ratio;
  const double left = (width() - side) / 2.0 * ratio;
  const double top = (height() - side) / 2.0 * ratio;
  const int32_t stride = static_cast<int32_t>(picture_.bytesPerLine() / sizeof(QRgb));
  // B's colour: the dots are B's level at each of A's.
  const QRgb colour = QColor(TraceColourB).rgb();
  const BufferFrames frames(frames_);
  for (int32_t frame = 0; frame < capture::FramesPerBuffer; ++frame) {
    const int32_t x = 2 * ScopeCentreX - TraceY(Sample(frames, frame, Channel::A), view_.A,
                                                 view_.RawDataDown);
    const int32_t y = TraceY(Sample(frames, frame, Channel::B), view_.B, view_.RawDataDown);
    const auto column = static_cast<int32_t>(std::floor(left + (x + 0.5) * scale));
    const auto row = static_cast<int32_t>(std::floor(top + (y + 0.5) * scale));
    if (column < 0 || row < 0 || column >= picture_.width() || row >= picture_.height()) continue;
    const int32_t at = row * stride + column;
    pixels[at] = colour;
    dotted_.push_back(at);
  }
  painter.drawImage(0, 0, picture_);
}
