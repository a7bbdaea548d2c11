#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>

#include "audio/DeviceBox.h"
#include "platform/ui/ElidedComboBox.h"

namespace app {

// The front panel's combo box of input devices, which lists the devices afresh each time it
// opens its list: a card plugged in since appears, a source that left is gone.
class DeviceComboBox : public ui::ElidedComboBox {
 public:
  using ui::ElidedComboBox::ElidedComboBox;
  // Runs before the list opens.
  std::function<void()> BeforeList;

  void showPopup() override {
    if (BeforeList) BeforeList();
    QComboBox::showPopup();
  }
  // The list shown anew, at the size of what it holds now, when it is open.
  void ShowListAgain() {
    if (!view()->isVisible()) return;
    hidePopup();
    QComboBox::showPopup();
  }
};

// The device box of the front panel as the selection sees it. Changes made by the program do
// not count as the user's choice, so they fire no change handler.
//
// A list to choose from, not text: typing selects the entry it begins, at most, and never adds
// one. The closed box keeps its place and size on the panel; the list it drops down is as wide
// as the longest name, since device names (a sound server's descriptions) run long.
class ComboDeviceBox : public audio::DeviceBox {
 public:
  explicit ComboDeviceBox(QComboBox& box) : box_(box) {}

  void Clear() override {
    const QSignalBlocker blocker(&box_);
    box_.clear();
    box_.view()->setMinimumWidth(0);
  }
  void Add(const std::string& name, unsigned device) override {
    const QSignalBlocker blocker(&box_);
    const QString text = QString::fromStdString(name);
    box_.addItem(text, device);
    QAbstractItemView& list = *box_.view();
    const int width = list.fontMetrics().horizontalAdvance(text) +
                      list.verticalScrollBar()->sizeHint().width() + 2 * list.frameWidth() +
                      ItemPadding;
    list.setMinimumWidth(std::max(list.minimumWidth(), width));
  }
  void Select(unsigned device) override {
    const QSignalBlocker blocker(&box_);
    box_.setCurrentIndex(box_.findData(device));
  }
  std::optional<unsigned> Selected() const override {
    const int index = box_.currentIndex();
    if (index < 0) return std::nullopt;
    return box_.itemData(index).toUInt();
  }

 private:
  // The margins a style draws around an entry's text, with room to spare.
  static constexpr int ItemPadding = 24;

  QComboBox& box_;
};

}  // namespace app
