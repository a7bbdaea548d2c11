#pragma once

#include <QComboBox>

namespace ui {

// A drop-down list whose closed box shows a long entry whole in its middle-elided form, so that
// names that differ only at their end ("… (2)") still look different; its tool tip gives the
// entry in full, above what the box is for.
class ElidedComboBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;

  // The text the box shows closed, as wide as its field allows.
  QString ShownText() const;
  // The tool tip: the entry in full, then the box's own tip.
  QString FullToolTip() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
