#include "app/ReadoutLabel.h"

#include <QEvent>
#include <QPainter>
#include <cstring>

namespace app {

ReadoutLabel::ReadoutLabel(QWidget* parent, int right, int top, int height) : QLabel(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setTextFormat(Qt::PlainText);  // a reading is never markup: no test of each new one
  move(0, top);
  setFixedSize(right, height);
}

void ReadoutLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) placed_ = false;
  // The panel beneath may look otherwise now: disabled, in another palette or style.
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::StyleChange) {
    beneath_ = QImage();
  }
  QLabel::changeEvent(event);
}

void ReadoutLabel::Place() {
  if (!placed_) font_ = QRawFont::fromFont(font());
  placed_ = true;
  placedText_ = text();
  // A seven-segment face may have a point and no comma: a locale's decimal comma is then drawn
  // as the point, as a meter's display shows either, rather than as the face's empty box.
  QString shown = placedText_;
  if (!font_.supportsCharacter(QChar(','))) shown.replace(QChar(','), QChar('.'));
  glyphs_ = PlacedText::Of(font_, shown);
}

QPaintEngine* ReadoutLabel::paintEngine() const {
  return surface_.Active() ? nullptr : QLabel::paintEngine();
}

void ReadoutLabel::DrawReading(QPainter& painter) {
  if (!placed_ || text() != placedText_) Place();
  if (glyphs_.Glyphs.glyphIndexes().isEmpty()) return;
  const QRect box = contentsRect();
  // The line starts where its width puts it, to the fraction, as a layout's right alignment
  // does.
  painter.setPen(palette().color(foregroundRole()));
  painter.drawGlyphRun(QPointF(box.right() + 1 - glyphs_.Width, CentredBaseline(font_, box)),
                       glyphs_.Glyphs);
}

void ReadoutLabel::ShowOnServer() {
  const qreal scale = devicePixelRatioF();
  const QSize size = (QSizeF(this->size()) * scale).toSize();
  surface_.Show(size, QRect(QPoint(0, 0), size), [&](QImage& image, const QRect&) {
    if (beneath_.size() != size) {
      beneath_ = QImage(size, QImage::Format_RGB32);
      beneath_.setDevicePixelRatio(scale);
      parentWidget()->render(&beneath_, QPoint(), QRegion(geometry()),
                             QWidget::DrawWindowBackground);
    }
    image.setDevicePixelRatio(scale);
    std::memcpy(image.bits(), beneath_.constBits(), static_cast<size_t>(beneath_.sizeInBytes()));
    if (isEnabled()) {
      QPainter painter(&image);
      DrawReading(painter);
    } else {
      drawingForServer_ = true;
      render(&image, QPoint(), QRegion(rect()), {});
      drawingForServer_ = false;
    }
  });
}

void ReadoutLabel::paintEvent(QPaintEvent* event) {
  if (surface_.Active() && !drawingForServer_) {
    if (!surface_.Exposed()) return;
    if (isEnabled()) {
      ShowOnServer();
    } else {
      // The disabled look is the label's own paint, which cannot run inside this one.
      QMetaObject::invokeMethod(
          this, [this] { if (surface_.Exposed()) ShowOnServer(); }, Qt::QueuedConnection);
    }
    return;
  }
  // A disabled readout is drawn in the style's disabled look, which a label knows.
  if (!isEnabled()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  DrawReading(painter);
}

}  // namespace app
