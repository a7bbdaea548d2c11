#pragma once

#include <QComboBox>
#include <functional>
#include <memory>

#include "platform/waveout/WaveOut.h"

namespace app {

// The box of the devices that play, listed afresh whenever it opens (a sink plugged in since
// appears, one that left is gone), the choice kept by its name.
class OutputBox : public QComboBox {
  Q_OBJECT
 public:
  using MakeOutputs = std::function<std::unique_ptr<waveout::WaveOutBackend>()>;

  OutputBox(MakeOutputs makeOutputs, QWidget* parent);

  // Lists the devices anew, the one chosen before kept where it is still there.
  void ListAnew();
  // The devices as last listed, with the index of the one chosen; nothing without one.
  waveout::WaveOutBackend* Outputs() const { return outputs_.get(); }
  std::optional<unsigned> Chosen() const;

  void showPopup() override;

 private:
  MakeOutputs makeOutputs_;
  std::unique_ptr<waveout::WaveOutBackend> outputs_;
};

}  // namespace app
