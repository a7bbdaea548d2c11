#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/mixer/LineJournal.h"
#include "platform/mixer/Mixer.h"
#include "platform/wavein/WaveIn.h"
#include "platform/waveout/OutputList.h"
#include "settings/Settings.h"

namespace app {

// The sound backends that this build of the program holds (each backend folder's option; the
// generator is always there), in the order the device box lists them.

std::unique_ptr<wavein::WaveInBackend> CompiledDevices(const settings::Settings& settings);
// The playback devices for the generator, listed now: "None" first, then the sound server's
// sinks.
std::unique_ptr<waveout::OutputList> CompiledOutputs();
// The name of the built-in signal generator among the devices.
std::string GeneratorName();
// The mixers that change the user's lines keep them in the journal, which outlives them.
std::unique_ptr<mixer::MixerBackend> CompiledMixers(mixer::LineJournal* journal);

// What the sound libraries say of their own goes to the sink, from any thread, once routed; an
// empty sink drops it. Nothing to route where no backend speaks.
using BackendMessageSink = std::function<void(const std::string& line)>;
void RouteBackendMessages();
void SetBackendMessageSink(BackendMessageSink sink);

}  // namespace app
