#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace ui {

// A framed group of exclusive radio buttons laid out in columns, filled column by column, with
// the selected entry as an index. Clicked() comes from the user only (mouse or keyboard), never
// from SetItemIndex, so filling the group in code does not look like a choice.
class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QString& caption, const QStringList& items, int columns,
             QWidget* parent = nullptr);

  // The selected entry, or -1 while none is.
  int ItemIndex() const;
  void SetItemIndex(int index);
  void SetItemText(int index, const QString& text);
  int Count() const { return int(buttons_.size()); }
  QRadioButton* Button(int index) const { return buttons_[std::size_t(index)]; }

 signals:
  // On every click on an entry, also on the one already selected.
  void Clicked(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ArrangeButtons();

  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
  int columns_;
};

}  // namespace ui
