/*
 * Paints a small scope screen, a yellow sine over green centre lines, into a pixmap. It needs a
 * running QGuiApplication, as QPixmap does.
 */
#include "app/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "platform/canvas/ClassicColours.h"

namespace app {

QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(canvas::ClTeal));
  QPainter painter(&pixmap);
  painter.fillRect(3, 3, 26, 26, Qt::black);
  painter.setPen(QColor(canvas::ClGreen));
  painter.drawLine(3, 16, 28, 16);
  painter.drawLine(16, 3, 16, 28);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(canvas::ClYellow), 2));
  QPainterPath trace;
  for (int x = 4; x <= 28; ++x) {
    // One full period over 24 pixels; y grows downward, hence the minus: x = 10 gives 7, x = 22
    // gives 25.
    const double y = 16 - 9 * std::sin((x - 4) * 2 * M_PI / 24);
    if (x == 4) trace.moveTo(x, y); else trace.lineTo(x, y);
  }
  painter.drawPath(trace);
  return QIcon(pixmap);
}

}  // namespace app
