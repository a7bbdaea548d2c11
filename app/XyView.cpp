#include "app/XyView.h"

#include <QPainter>
#include <algorithm>

#include "measure/ScopeGeometry.h"
#include "measure/TraceColours.h"

XyView::XyView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 200);
}

void XyView::Show(BufferFrames frames, const TraceView& view) {
  std::copy(frames.begin(), frames.end(), frames_.begin());
  view_ = view;
  shown_ = true;
  update();
}

void XyView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const int side = std::min(width(), height());
  painter.translate((width() - side) / 2.0, (height() - side) / 2.0);
  painter.scale(side / 512.0, side / 512.0);
  painter.setPen(QPen(QColor(60, 60, 60), 0));
  for (int line = ScopeCentreY % ScopeDivHeight; line <= 512; line += ScopeDivHeight) {
    painter.drawLine(QLineF(0, line, 512, line));
    painter.drawLine(QLineF(line, 0, line, 512));
  }
  if (!shown_ || !view_.A.SwitchDown || !view_.B.SwitchDown) return;
  const BufferFrames frames(frames_);
  std::vector<QPointF> dots;
  dots.reserve(capture::FramesPerBuffer);
  for (int32_t frame = 0; frame < capture::FramesPerBuffer; ++frame) {
    const int32_t x = 2 * ScopeCentreX - TraceY(Sample(frames, frame, Channel::A), view_.A,
                                                 view_.RawDataDown);
    const int32_t y = TraceY(Sample(frames, frame, Channel::B), view_.B, view_.RawDataDown);
    dots.emplace_back(x + 0.5, y + 0.5);
  }
  // B's colour: the dots are B's level at each of A's.
  painter.setPen(QPen(QColor(TraceColourB), 0));
  painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
}
