#include "app/ReadoutLabel.h"

void ReadoutLabel::SetCaption(const QString& text) {
  // Most buffers read as the one before: a label set again would lay itself out for nothing.
  if (text == this->text()) return;
  const int right = x() + width();
  setText(text);
  const int newWidth = fontMetrics().horizontalAdvance(text);
  setGeometry(right - newWidth, y(), newWidth, height());
}
