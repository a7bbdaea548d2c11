// The time base: the sample rate of the capture, changed by reopening the device.
#include <QCoreApplication>

#include "app/TSoundMeter.h"
#include "platform/ui/SpeedButton.h"

namespace app {

void TSoundMeter::T44k1Click() { ChangeTimeBase(); }
void TSoundMeter::T16kClick() { ChangeTimeBase(); }
void TSoundMeter::T6kClick() { ChangeTimeBase(); }
void TSoundMeter::T2kClick() { ChangeTimeBase(); }

// Leaves the capture running or stopped as it found it; the Start/Stop button keeps its look.
void TSoundMeter::ChangeTimeBase() {
  Guard([this] {
    uint16_t sampleRate = session_.SampleRate();
    const std::pair<ui::SpeedButton*, uint16_t> rates[] = {
        {T44k1, 44100}, {T16k, 16000}, {T6k, 6000}, {T2k, 2000}};
    for (const auto& [button, rate] : rates) {
      if (button->Down()) sampleRate = rate;
    }
    session_.ChangeSampleRate(sampleRate);
    DrawGraticule();
    QCoreApplication::processEvents();
  });
}

}  // namespace app
