#pragma once

#include <QLabel>

// A right-aligned readout that sizes itself to its text and keeps its right edge where it is,
// so that a longer reading grows to the left.
class ReadoutLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  void SetCaption(const QString& text);
};
