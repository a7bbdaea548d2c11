#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wavein/WaveIn.h"

namespace wavein {

// The capture devices that ALSA offers, listed once (Refresh lists them anew), so that an
// index means the same device for as long as the list stands:
//   1. every sound card that can capture, named by the card's name (as its mixer is), opened
//      through the plug layer on the card's first capture device;
//   2. ALSA's default device, named "default" (on a desktop it leads to the sound server);
//   3. every other capture PCM that the ALSA configuration describes with a hint, named by
//      the first line of its description (AlsaCaptureHints), but for one with a name already
//      in the list. The plugins that stand for a sound server ("PulseAudio Sound Server",
//      "PipeWire Sound Server") are not among them: the server's own sources are listed.
// Each is listed only when it opens for capture now: the listing opens it, without waiting,
// and closes it again. One that does not open (a plugin that only plays, a card that the
// sound server holds) is left out, with one line and ALSA's reason to the ALSA message sink;
// one that gives no answer within ProbeWait is left out likewise, its open left behind.
class AlsaBackend : public WaveInBackend {
 public:
  static constexpr const char* DefaultDeviceName = "default";
  // Long enough for a device that is merely slow on a busy machine (a sanitizer build opening a
  // file plugin took more than 250 ms), short enough that a hanging one costs little.
  static constexpr std::chrono::milliseconds ProbeWait{1000};

  AlsaBackend();

  void Refresh() override;
  // One job: the whole listing.
  std::vector<ListingJob> ListingJobs() override;

  unsigned DeviceCount() override;
  // Nothing for an index past the end.
  std::optional<std::string> DeviceName(unsigned index) override;
  // BadDevice for an index past the end or a device that does not open; BadFormat unless the
  // format is PCM of 16 bits with one or more channels and a block alignment to match, or when
  // the device cannot give it at any rate.
  WaveInResult Open(unsigned index, const WaveFormat& format, BufferDoneNotify notify,
                    std::unique_ptr<WaveInDevice>& device) override;
  std::string OpenFailure() const override { return openFailure_; }

 private:
  struct Entry {
    std::string name;     // shown in the device box
    std::string pcmName;  // what ALSA opens
  };

  // The entries as ALSA has them now; touches nothing of a backend.
  static std::vector<Entry> List();
  static void AddCards(std::vector<Entry>& entries);
  static void AddHints(std::vector<Entry>& entries);
  // Lists the entry when its PCM opens for capture.
  static void AddIfItCaptures(Entry entry, std::vector<Entry>& entries);
  static bool Listed(const std::vector<Entry>& entries, const std::string& name,
                     const std::string& pcmName);

  std::vector<Entry> entries_;
  std::string openFailure_;
};

}  // namespace wavein
