/*
 * Fills a combo box with the names of a backend's devices and makes a new backend for each
 * listing. Item i is device i of outputs_, so Chosen can return the box's index as the device's.
 */
#include "app/OutputBox.h"

#include "platform/ui/QtString.h"

namespace app {

OutputBox::OutputBox(MakeOutputs makeOutputs, QWidget* parent)
    : QComboBox(parent), makeOutputs_(std::move(makeOutputs)) {
  setObjectName("Output");
  setToolTip("The device that plays the signal; \"None\" plays into nothing");
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  ListAnew();
}

void OutputBox::ListAnew() {
  // Read before clear() empties the box.
  const QString chosen = currentText();
  clear();
  outputs_ = makeOutputs_ ? makeOutputs_() : nullptr;
  for (unsigned i = 0; outputs_ && i < outputs_->DeviceCount(); ++i) {
    // A device without a name still gets an item, or later indexes would shift.
    addItem(ui::Q(outputs_->DeviceName(i).value_or("?")));
  }
  // If the name is gone, the box stays on the first item; of equal names the first is taken.
  if (const int again = findText(chosen); again >= 0) setCurrentIndex(again);
}

std::optional<unsigned> OutputBox::Chosen() const {
  if (!outputs_ || currentIndex() < 0) return std::nullopt;
  return static_cast<unsigned>(currentIndex());
}

void OutputBox::showPopup() {
  ListAnew();
  QComboBox::showPopup();
}

}  // namespace app
