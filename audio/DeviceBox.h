#pragma once

#include <optional>
#include <string>

namespace audio {

// The window's list of input devices. Each entry lists one device and is addressed by that
// device's index, so a device that could not be described leaves no hole in the list.
// Selecting an entry from here is not a change made by the user and must not be reported as one.
class DeviceBox {
 public:
  virtual ~DeviceBox() = default;
  virtual void Clear() = 0;
  virtual void Add(const std::string& name, unsigned device) = 0;
  // Selects the entry of this device.
  virtual void Select(unsigned device) = 0;
  // The device of the selected entry; nothing when no entry is selected.
  virtual std::optional<unsigned> Selected() const = 0;
};

}  // namespace audio
