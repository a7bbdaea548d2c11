/*
 * Writes lines to a C stream whose pointer is also the state: null means disabled, and Line, Flush
 * and Close then return true at once. A failed write or flush closes the stream, so its error is
 * returned once.
 */
#include "app/DebugLog.h"

#include <cerrno>
#include <cstring>

namespace app {

DebugLog::~DebugLog() { Close(); }

bool DebugLog::Create(const std::string& path, std::string* reason) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  return true;
}

bool DebugLog::Fail(std::string* reason) {
  // Read before fclose, which may change errno; EIO serves where the failure set none.
  if (reason) *reason = std::strerror(errno != 0 ? errno : EIO);
  std::fclose(file_);
  file_ = nullptr;
  return false;
}

bool DebugLog::Line(std::string_view text, std::string* reason) {
  if (!file_) return true;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fputs("\r\n", file_) == EOF) {
    return Fail(reason);
  }
  return true;
}

bool DebugLog::Flush(std::string* reason) {
  if (!file_) return true;
  errno = 0;
  if (std::fflush(file_) != 0) return Fail(reason);
  return true;
}

bool DebugLog::Close(std::string* reason) {
  if (!file_) return true;
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  // Kept because fclose may overwrite it: the flush's reason goes before the close's.
  const int savedErrno = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) {
    if (reason) *reason = std::strerror(savedErrno != 0 ? savedErrno : (errno ? errno : EIO));
    return false;
  }
  return true;
}

// "a\r\n\nb\n" gives "a", "" and "b": an empty line inside is kept, a final line end adds none.
std::vector<std::string> DebugLog::MessageLines(std::string_view message) {
  std::vector<std::string> lines;
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    message.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace app
