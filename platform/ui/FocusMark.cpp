#include "platform/ui/FocusMark.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace ui {

FocusMark::FocusMark(QWidget* parent, std::vector<QWidget*> controls)
    : QFocusFrame(parent), controls_(std::move(controls)) {
  setObjectName("FocusMark");
  hide();
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

void FocusMark::FollowFocus(QWidget* now) {
  // The frame sizes, places and stacks itself for the control it is given, and hides for none.
  const bool ours = std::find(controls_.begin(), controls_.end(), now) != controls_.end();
  setWidget(ours ? now : nullptr);
}

void FocusMark::paintEvent(QPaintEvent*) {
  if (widget() == nullptr) return;
  // The frame's geometry is the control's grown by the style's focus-frame margins; the ring is
  // that margin, so that it covers nothing of the control.
  const QRect control(widget()->mapTo(parentWidget(), QPoint(0, 0)) - pos(), widget()->size());
  QPainter painter(this);
  painter.setClipRegion(QRegion(rect()).subtracted(control));
  painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace ui
