#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The diagnostic log "log.txt": text lines ended by CR LF, buffered, flushed where asked.
// Disabled until Create succeeds; every call on a disabled log does nothing. A failed create
// or write is reported once through the returned reason, and the log disables itself so that the
// program goes on without it.
class DebugLog {
 public:
  static constexpr const char* FileName = "log.txt";

  DebugLog() = default;
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // Creates (truncates) the file. Returns false with the system's reason on failure.
  bool Create(const std::string& path, std::string* reason);
  bool Enabled() const { return file_ != nullptr; }

  // Each returns false, with the reason, when the write or flush failed; the log is then closed.
  bool Line(std::string_view text, std::string* reason = nullptr);
  bool Flush(std::string* reason = nullptr);
  bool Close(std::string* reason = nullptr);

  // A message of another's wording (a library's) as log lines: split where it breaks its lines,
  // its own line ends (LF or CR LF) taken off, so that every line of the log ends in CR LF.
  static std::vector<std::string> MessageLines(std::string_view message);

  // "TRUE" or "FALSE", as the log writes a boolean.
  static const char* Bool(bool value) { return value ? "TRUE" : "FALSE"; }

 private:
  bool Fail(std::string* reason);
  std::FILE* file_ = nullptr;
};

}  // namespace app
