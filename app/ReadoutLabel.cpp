#include "app/ReadoutLabel.h"

ReadoutLabel::ReadoutLabel(QWidget* parent, int right, int top, int height) : QLabel(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  move(0, top);
  setFixedSize(right, height);
}
