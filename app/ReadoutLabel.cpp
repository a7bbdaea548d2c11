#include "app/ReadoutLabel.h"

ReadoutLabel::ReadoutLabel(QWidget* parent, int right, int top, int height) : QLabel(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setTextFormat(Qt::PlainText);  // a reading is never markup: no test of each new one
  move(0, top);
  setFixedSize(right, height);
}
