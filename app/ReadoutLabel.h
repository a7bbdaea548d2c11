#pragma once

#include <QLabel>

// A right-aligned readout whose text ends at the right edge of its place in the form, so that a
// longer reading reaches further to the left. It spans its parent from the left edge up to
// there at a fixed size: a new reading repaints it and lays nothing out.
class ReadoutLabel : public QLabel {
  Q_OBJECT
 public:
  // right: where the readout's place in the form ends, in its parent.
  ReadoutLabel(QWidget* parent, int right, int top, int height);
};
