#include "app/ReadoutLabel.h"

void ReadoutLabel::SetCaption(const QString& text) {
  const int right = x() + width();
  setText(text);
  const int newWidth = fontMetrics().horizontalAdvance(text);
  setGeometry(right - newWidth, y(), newWidth, height());
}
