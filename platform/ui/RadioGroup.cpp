#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>

namespace ui {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(columns) {
  for (const QString& item : items) {
    auto* button = new QRadioButton(item, this);
    // Count() is still the number of buttons added before this one, so each id equals the button's
    // index in buttons_, and checkedId() can serve as ItemIndex.
    group_->addButton(button, Count());
    buttons_.push_back(button);
  }
  connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::Clicked);
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

// The index must be that of an existing entry: Button does not check it, so -1 cannot be used to
// clear the choice.
void RadioGroup::SetItemIndex(int index) { Button(index)->setChecked(true); }

void RadioGroup::SetItemText(int index, const QString& text) { Button(index)->setText(text); }

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeButtons();
}

// The classic radio group's arrangement: equal cells below the caption's line, the space left
// over split above and below the rows, entries running down each column before the next.
void RadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  // Rounded up, with columns_ at least 1: 5 buttons in 2 columns need (5 + 1) / 2 = 3 rows, so
  // button 3 starts the second column (3 / 3 = 1, 3 % 3 = 0).
  const int rows = (Count() + columns_ - 1) / columns_;
  const int textHeight = QFontMetrics(font()).height();
  const int cellWidth = (width() - 10) / columns_;
  const int usableHeight = height() - textHeight - 5;
  const int cellHeight = usableHeight / rows;
  // With 50 usable pixels and 3 rows, cells are 16 high and the 2 left over move the top down by
  // 1.
  const int top = textHeight + 1 + (usableHeight % rows) / 2;
  for (int i = 0; i < Count(); ++i) {
    Button(i)->setGeometry(8 + cellWidth * (i / rows), top + cellHeight * (i % rows), cellWidth,
                           cellHeight);
  }
}

}  // namespace ui
