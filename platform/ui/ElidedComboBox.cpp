/*
 * Shortens a combo box's current entry in the middle to fit its edit field, paints it so, and
 * answers a tool tip request with the full entry. The text is worked out anew at each paint or
 * request, so it follows the current entry, font and width.
 */
#include "platform/ui/ElidedComboBox.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

namespace ui {

namespace {

QRect TextField(const QComboBox& box, const QStyleOptionComboBox& option) {
  return box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                     &box);
}

}  // namespace

QString ElidedComboBox::ShownText() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, TextField(*this, option).width());
}

QString ElidedComboBox::FullToolTip() const {
  if (currentText().isEmpty()) return toolTip();
  return toolTip().isEmpty() ? currentText() : currentText() + "\n" + toolTip();
}

bool ElidedComboBox::event(QEvent* event) {
  // QWidget's own handling would show toolTip() alone, and nothing where that is empty.
  if (event->type() == QEvent::ToolTip) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), FullToolTip(), this);
    return true;
  }
  return QComboBox::event(event);
}

// As QComboBox paints itself, with the entry elided in the middle instead of at its end.
void ElidedComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // Only the option's copy is replaced, just before the label is drawn from it; currentText()
  // keeps the whole entry.
  option.currentText = ShownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace ui
