#include "platform/wavein/alsa/AlsaMessages.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace wavein {
namespace {

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

AlsaMessageSink& Sink() {
  static AlsaMessageSink sink;
  return sink;
}

// The line last passed on and how often it came again since; guarded by SinkMutex.
struct Repeats {
  std::string line;
  uint64_t count = 0;
  std::chrono::steady_clock::time_point since;
};

Repeats& LastLine() {
  static Repeats repeats;
  return repeats;
}

// Passes on the count of repeats not yet told; the caller holds SinkMutex.
void TellRepeats() {
  Repeats& last = LastLine();
  if (last.count == 0) return;
  if (Sink()) Sink()(last.line + " (repeated " + std::to_string(last.count) + " times)");
  last.count = 0;
  last.since = std::chrono::steady_clock::now();
}

// Worded as ALSA's own handler words it on stderr.
__attribute__((format(printf, 5, 6))) void OnAlsaError(const char* file, int line,
                                                       const char* function, int err,
                                                       const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string message =
      std::string("ALSA lib ") + file + ":" + std::to_string(line) + ":(" + function + ") " + text;
  if (err != 0) message += std::string(": ") + snd_strerror(err);
  ReportAlsaMessage(message);
}

void OnJackMessage(const char* text) { ReportAlsaMessage(std::string("JACK: ") + text); }

// ALSA's JACK plugin brings the JACK library, which tells standard error at every probe of the
// device list that no JACK server runs. Loaded here first, when it is installed, its messages go
// where ALSA's go; the plugin then uses this same copy of it. The library stays loaded.
void RouteJackMessages() {
  void* jack = dlopen("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (jack == nullptr) return;
  using Setter = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (auto set = reinterpret_cast<Setter>(dlsym(jack, name))) set(OnJackMessage);
  }
}

}  // namespace

void SetAlsaMessageSink(AlsaMessageSink sink) {
  RouteAlsaMessages();
  std::lock_guard lock(SinkMutex());
  TellRepeats();
  LastLine().line.clear();
  Sink() = std::move(sink);
}

void RouteAlsaMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    snd_lib_error_set_handler(OnAlsaError);
    RouteJackMessages();
  });
}

std::string AlsaOpenFailureText(const std::string& name, int err) {
  const std::string input = "The input \"" + name + "\"";
  switch (-err) {
    case EBUSY:
    case EAGAIN:
      return input + " is in use by another program: close that program, or choose another input";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return input + " is not there: plug it in again, or choose another input";
    case ECONNREFUSED:
      return input + " goes through the sound server, which is not running: start it, or "
                     "choose another input";
    case EACCES:
    case EPERM:
      return input + " may not be opened by this user: ask for the rights to the sound "
                     "devices (the audio group), or choose another input";
    default:
      return input + " does not open (" + snd_strerror(err) +
             "): plug it in again or close the program that uses it, or choose another input";
  }
}

void ReportAlsaMessage(const std::string& line) {
  // One call at a time, so that a sink writing a log file needs no lock of its own; the sink
  // therefore must not set the sink.
  std::lock_guard lock(SinkMutex());
  Repeats& last = LastLine();
  const auto now = std::chrono::steady_clock::now();
  if (line == last.line) {
    ++last.count;
    if (now - last.since >= std::chrono::seconds(RepeatSummarySeconds)) TellRepeats();
    return;
  }
  TellRepeats();
  last.line = line;
  last.since = now;
  if (Sink()) Sink()(line);
}

}  // namespace wavein
