#pragma once

#include <stdexcept>
#include <string>

namespace audio {

// A failure of the sound interfaces that ends the program. It is raised where the failure is
// found and handled once, at the edge of the handler that was running: the message box, the log
// line (when there is one, and before the box when logFirst says so), then the log is flushed
// and closed and the program quits. Nothing more of the interrupted operation runs.
class FatalFailure : public std::runtime_error {
 public:
  explicit FatalFailure(std::string message, std::string logLine = {}, bool logFirst = false)
      : std::runtime_error(message), LogLine(std::move(logLine)), LogFirst(logFirst) {}

  std::string Message() const { return what(); }

  std::string LogLine;  // empty when the failure has no log line
  bool LogFirst;
};

}  // namespace audio
