#include "app/CompiledBackends.h"

#include "CompiledBackendList.h"
#include "platform/wavein/generator/GeneratorBackend.h"

namespace app {

// The lists hold what the backend folders of this build register, in the order of their ranks:
// the sound server's sources first, the cards next, the generator last.
std::unique_ptr<wavein::WaveInBackend> CompiledDevices(const settings::Settings& settings) {
  auto devices = std::make_unique<wavein::DeviceList>();
  backends::AddDevices(*devices, settings);
  return devices;
}

std::unique_ptr<waveout::OutputList> CompiledOutputs() {
  auto outputs = std::make_unique<waveout::OutputList>();
  backends::AddOutputs(*outputs);
  return outputs;
}

std::unique_ptr<mixer::MixerBackend> CompiledMixers(mixer::LineJournal* journal) {
  auto mixers = std::make_unique<mixer::MixerList>();
  backends::AddMixers(*mixers, journal);
  return mixers;
}

void RouteBackendMessages() { backends::RouteMessages(); }

void SetBackendMessageSink(BackendMessageSink sink) { backends::SetMessageSink(sink); }

std::string GeneratorName() { return std::string(wavein::GeneratorDeviceName); }

}  // namespace app
