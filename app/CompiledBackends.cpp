#include "app/CompiledBackends.h"

#include "platform/mixer/MixerList.h"
#include "platform/mixer/generator/GeneratorMixer.h"
#include "platform/wavein/DeviceList.h"
#include "platform/wavein/generator/GeneratorBackend.h"
#include "platform/waveout/null/NullOutput.h"
#if KALVINTA_PULSE
#include "platform/mixer/pulse/PulseMixer.h"
#include "platform/wavein/pulse/PulseBackend.h"
#include "platform/waveout/pulse/PulseOutput.h"
#endif
#if KALVINTA_ALSA
#include "platform/mixer/alsa/AlsaMixer.h"
#include "platform/wavein/alsa/AlsaBackend.h"
#include "platform/wavein/alsa/AlsaMessages.h"
#include "platform/waveout/alsa/AlsaOutput.h"
#endif

// Where a sound server runs, its sources are what a desktop user knows by name: they come
// first, the cards themselves next, the generator last.
std::unique_ptr<wavein::WaveInBackend> CompiledDevices(const settings::Settings& settings) {
  auto devices = std::make_unique<wavein::DeviceList>();
#if KALVINTA_PULSE
  devices->Add(std::make_unique<wavein::PulseBackend>());
#endif
#if KALVINTA_ALSA
  devices->Add(std::make_unique<wavein::AlsaBackend>());
#endif
  devices->Add(std::make_unique<wavein::GeneratorBackend>(settings.Generator));
  return devices;
}

std::unique_ptr<waveout::OutputList> CompiledOutputs() {
  auto outputs = std::make_unique<waveout::OutputList>();
  outputs->Add(std::make_unique<waveout::NullOutputBackend>());
#if KALVINTA_PULSE
  outputs->Add(std::make_unique<waveout::PulseOutputBackend>());
#endif
#if KALVINTA_ALSA
  outputs->Add(std::make_unique<waveout::AlsaOutputBackend>());
#endif
  return outputs;
}

std::unique_ptr<mixer::MixerBackend> CompiledMixers(
    [[maybe_unused]] mixer::LineJournal* journal) {
  auto mixers = std::make_unique<mixer::MixerList>();
#if KALVINTA_PULSE
  mixers->Add(std::make_unique<mixer::PulseMixer>(journal));
#endif
#if KALVINTA_ALSA
  mixers->Add(std::make_unique<mixer::AlsaMixer>(journal));
#endif
  mixers->Add(std::make_unique<mixer::GeneratorMixer>());
  return mixers;
}

void RouteBackendMessages() {
#if KALVINTA_ALSA
  wavein::RouteAlsaMessages();
#endif
}

void SetBackendMessageSink([[maybe_unused]] BackendMessageSink sink) {
#if KALVINTA_ALSA
  wavein::SetAlsaMessageSink(std::move(sink));
#endif
}

std::string GeneratorName() { return std::string(wavein::GeneratorDeviceName); }
