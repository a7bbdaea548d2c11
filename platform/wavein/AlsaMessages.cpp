#include "platform/wavein/AlsaMessages.h"

#include <alsa/asoundlib.h>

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

}  // namespace

void SetAlsaMessageSink(AlsaMessageSink sink) {
  RouteAlsaMessages();
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

void RouteAlsaMessages() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(OnAlsaError); });
}

void ReportAlsaMessage(const std::string& line) {
  // One call at a time, so that a sink writing a log file needs no lock of its own; the sink
  // therefore must not set the sink.
  std::lock_guard lock(SinkMutex());
  if (Sink()) Sink()(line);
}

}  // namespace wavein
