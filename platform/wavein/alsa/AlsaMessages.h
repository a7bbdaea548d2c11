#pragma once

#include <functional>
#include <string>

namespace wavein {

// Receives one line of text from or about ALSA; called from any thread, one call at a time.
using AlsaMessageSink = std::function<void(const std::string& line)>;

// ALSA writes its own complaints to stderr; the program wants them in its debug log instead.
// Routing starts with the first call of either function below (the backend makes one before
// it touches ALSA) and then lasts for the whole process.

// Sets where the messages go; an empty sink (the start) drops them.
void SetAlsaMessageSink(AlsaMessageSink sink);

// Takes ALSA's messages away from stderr, to the sink.
void RouteAlsaMessages();

// Passes a line of the backend's own to the sink, beside ALSA's. A line equal to the one before
// is only counted: the count goes to the sink as "<line> (repeated n times)" when another line
// comes, when the sink is set, and every RepeatSummarySeconds while the repeats go on, so that
// a device failing in a loop never floods the log.
void ReportAlsaMessage(const std::string& line);

inline constexpr int RepeatSummarySeconds = 10;

// What the user is told when the input shown as name does not open for capture, after ALSA's
// (negative) error number: what is most likely the matter, and what to do.
std::string AlsaOpenFailureText(const std::string& name, int err);

}  // namespace wavein
