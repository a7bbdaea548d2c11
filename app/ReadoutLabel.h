#pragma once

#include <QLabel>
#include <QRawFont>

#include "app/PlacedText.h"

// A right-aligned readout whose text ends at the right edge of its place in the form, so that a
// longer reading reaches further to the left. It spans its parent from the left edge up to
// there at a fixed size: a new reading repaints it and lays nothing out.
// A reading changes buffer after buffer between a few texts; it is drawn from the glyphs placed
// for its text, the same pixels a label's text layout gives without shaping the text anew.
class ReadoutLabel : public QLabel {
  Q_OBJECT
 public:
  // right: where the readout's place in the form ends, in its parent.
  ReadoutLabel(QWidget* parent, int right, int top, int height);

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Place();

  QRawFont font_;
  QString placedText_;
  PlacedText glyphs_;
  bool placed_ = false;
};
