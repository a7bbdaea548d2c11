#pragma once

#include <QImage>
#include <QLabel>
#include <QRawFont>

#include "app/PlacedText.h"
#include "app/ServerSurface.h"

namespace app {

// A right-aligned readout whose text ends at the right edge of its place in the form, so that a
// longer reading reaches further to the left. It spans its parent from the left edge up to
// there at a fixed size: a new reading repaints it and lays nothing out.
// A reading changes buffer after buffer between a few texts; it is drawn from the glyphs placed
// for its text, the same pixels a label's text layout gives without shaping the text anew.
// On an X server that shares memory with us a new reading goes straight to the server, drawn
// over a copy of the panel's pixels beneath, as Qt would put them together.
class ReadoutLabel : public QLabel {
  Q_OBJECT
 public:
  // right: where the readout's place in the form ends, in its parent.
  ReadoutLabel(QWidget* parent, int right, int top, int height);

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // None while the readout goes to the X server on its own.
  QPaintEngine* paintEngine() const override;

 private:
  void Place();
  // The reading as an enabled readout draws it.
  void DrawReading(QPainter& painter);
  // The panel beneath and the readout on it, into the shared memory, shown by the server.
  void ShowOnServer();

  QRawFont font_;
  QString placedText_;
  PlacedText glyphs_;
  bool placed_ = false;
  ServerSurface surface_{this};
  QImage beneath_;  // the panel's pixels where the readout lies, drawn again when they change
  bool drawingForServer_ = false;
};

}  // namespace app
