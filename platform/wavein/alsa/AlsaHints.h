#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wavein {

// A PCM that the ALSA configuration describes with a hint.
struct AlsaHint {
  std::string name;     // the first line of its description: what the device box shows
  std::string pcmName;  // what ALSA opens
};

// The hinted PCMs that may capture, in the configuration's order, whether or not they open now;
// several may have one name. Left out: hints without a description, for playback only, "null",
// "default" (listed on its own), and the plugins that stand for a sound server (types pulse and
// pipewire), whose sources the server lists itself, each with its own mixer.
std::vector<AlsaHint> AlsaCaptureHints();
// The same for the hinted PCMs that may play.
std::vector<AlsaHint> AlsaPlaybackHints();

// The first device of the card that captures (or plays), if it has one.
std::optional<int> AlsaFirstDevice(int card, bool capture);

// The card that a hinted PCM stands on ("front:CARD=PCH,DEV=0" stands on card PCH), as a name
// that ALSA opens a control device by ("hw:CARD=PCH"); nothing for a PCM of no card.
std::optional<std::string> AlsaHintCard(const std::string& pcmName);

}  // namespace wavein
