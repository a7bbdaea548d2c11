#include "platform/mixer/LineJournal.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/files/FileReplacement.h"

namespace mixer {
namespace {

constexpr const char* Prefix = "lines-";

// The process that wrote a journal file of this name; nothing for any other file (a temporary
// of a replacement, say).
std::optional<pid_t> WriterOf(const std::string& fileName) {
  const std::string prefix = Prefix;
  if (fileName.rfind(prefix, 0) != 0 || fileName.size() == prefix.size() || fileName.size() > 16) {
    return std::nullopt;
  }
  const std::string digits = fileName.substr(prefix.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<pid_t>(std::stol(digits));
}

bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

bool Storable(const std::string& text) { return text.find_first_of("\t\r\n") == std::string::npos; }

}  // namespace

std::string LineJournal::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return {};
  return std::string(runtime) + "/kalvinta";
}

LineJournal::LineJournal(std::string folder)
    : folder_(std::move(folder)),
      path_(folder_.empty() ? "" : folder_ + "/" + Prefix + std::to_string(::getpid())) {
  ReadLeft();
}

namespace {

std::optional<std::string> Take(std::map<std::string, std::string>& records,
                                const std::string& key) {
  const auto found = records.find(key);
  if (found == records.end()) return std::nullopt;
  std::string record = std::move(found->second);
  records.erase(found);
  return record;
}

}  // namespace

std::optional<std::string> LineJournal::TakeLeft(const std::string& key) {
  return Take(left_, key);
}

void LineJournal::Release(const std::string& key) {
  const auto kept = records_.find(key);
  if (kept != records_.end()) released_[key] = kept->second;
}

std::optional<std::string> LineJournal::TakeReleased(const std::string& key) {
  return Take(released_, key);
}

void LineJournal::ReadLeft() {
  if (folder_.empty()) return;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const auto writer = WriterOf(entry.path().filename().string());
    if (writer && *writer != ::getpid() && !Running(*writer)) files.push_back(entry.path());
  }
  // Oldest first, and the first record of a key stays: runs that overlapped saw one another's
  // settings, and only the oldest saw what the user had.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    std::error_code ignored;
    return std::filesystem::last_write_time(a, ignored) <
           std::filesystem::last_write_time(b, ignored);
  });
  for (const auto& file : files) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) left_.emplace(line.substr(0, tab), line.substr(tab + 1));
    }
    std::filesystem::remove(file, error);
  }
}

void LineJournal::Keep(const std::string& key, const std::string& record) {
  if (!Storable(key) || !Storable(record)) return;
  records_[key] = record;
  Write();
}

void LineJournal::Forget(const std::string& key) {
  if (records_.erase(key) == 0) return;
  Write();
}

// A journal that cannot be written costs only the give-back after a kill: the run goes on.
void LineJournal::Write() {
  if (path_.empty()) return;
  if (records_.empty()) {
    ::unlink(path_.c_str());
    return;
  }
  ::mkdir(folder_.c_str(), 0700);
  auto target = files::FindReplacementTarget(path_);
  if (!target) return;
  target->mode = 0600;
  std::string temporary;
  const int fd = files::CreateReplacement(*target, &temporary);
  if (fd < 0) return;
  std::string text;
  for (const auto& [key, record] : records_) text += key + "\t" + record + "\n";
  bool written = true;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  // On the disk before the rename, so that a kill leaves the old records or the new ones.
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || files::PutInPlace(temporary, *target) != files::Placed::Done) {
    ::unlink(temporary.c_str());
  }
}

}  // namespace mixer
