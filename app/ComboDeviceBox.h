#pragma once

#include <QComboBox>
#include <QSignalBlocker>

#include "audio/DeviceBox.h"

// The device box of the front panel as the selection sees it. Changes made by the program do
// not count as the user's choice, so they fire no change handler.
class ComboDeviceBox : public DeviceBox {
 public:
  explicit ComboDeviceBox(QComboBox& box) : box_(box) {}

  void Clear() override {
    const QSignalBlocker blocker(&box_);
    box_.clear();
  }
  void Add(const std::string& name, unsigned device) override {
    const QSignalBlocker blocker(&box_);
    box_.addItem(QString::fromStdString(name), device);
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
  QComboBox& box_;
};
