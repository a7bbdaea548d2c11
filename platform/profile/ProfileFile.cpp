#include "platform/profile/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

#include "platform/files/FileReplacement.h"

namespace profile {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  a = TrimBlanks(a);
  b = TrimBlanks(b);
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (!line.starts_with('[')) return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(1, close - 1);
}

struct Entry {
  std::string_view Key;
  std::string_view Value;  // as written, blanks and quotes included
};

// The key and value of a "key=value" line; comments, headers and lines without '=' are none.
std::optional<Entry> EntryOf(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.starts_with(';') || trimmed.starts_with('[')) return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Entry{line.substr(0, equals), line.substr(equals + 1)};
}

std::string CleanValue(std::string_view raw) {
  std::string_view value = TrimBlanks(raw);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, ProfileFile::MaxValueLength));
}

// Lines [Header, End) of a section: its header line and everything up to the next header.
struct SectionSpan {
  std::size_t Header;
  std::size_t End;
};

std::optional<SectionSpan> FindSection(const std::vector<std::string>& lines,
                                       std::string_view section) {
  auto isHeader = [](const std::string& line) { return SectionName(line).has_value(); };
  const auto header = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    const auto name = SectionName(line);
    return name && SameName(*name, section);
  });
  if (header == lines.end()) return std::nullopt;
  const auto end = std::find_if(std::next(header), lines.end(), isHeader);
  return SectionSpan{std::size_t(header - lines.begin()), std::size_t(end - lines.begin())};
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, SectionSpan span,
                                   std::string_view key) {
  for (std::size_t i = span.Header + 1; i < span.End; ++i) {
    const auto entry = EntryOf(lines[i]);
    if (entry && SameName(entry->Key, key)) return i;
  }
  return std::nullopt;
}

// A line break inside a value would start a new line, which could read as another key or
// section; it is written as a blank instead.
std::string SingleLine(std::string_view value) {
  std::string line(value);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

std::string SystemReason(int error) { return std::generic_category().message(error); }

}  // namespace

ProfileFile ProfileFile::Load(const std::string& path) {
  return Read(path, nullptr).value_or(ProfileFile());
}

std::optional<ProfileFile> ProfileFile::Read(const std::string& path, std::string* reason,
                                             bool* missing) {
  if (missing) *missing = false;
  auto refuse = [&](const std::string& why) -> std::optional<ProfileFile> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  // Looked at before it is opened, so that a device is never opened at all; the open itself
  // never waits for a writer of a FIFO, and the open file is looked at again in case the name
  // changed hands in between.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (missing) *missing = error == ENOENT;
    return refuse(SystemReason(error));
  }
  if (!S_ISREG(info.st_mode)) return refuse(files::NotRegularReason);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return refuse(SystemReason(errno));
  std::string text;
  std::string why;
  if (::fstat(fd, &info) != 0) {
    why = SystemReason(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = files::NotRegularReason;
  } else if (std::size_t(info.st_size) > MaxFileBytes) {
    why = "larger than 1 MiB";
  } else {
    // One byte more than allowed tells a file that grew since fstat.
    text.resize(MaxFileBytes + 1);
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t count = ::read(fd, text.data() + done, text.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        why = SystemReason(errno);
        break;
      }
      if (count == 0) break;
      done += std::size_t(count);
    }
    text.resize(done);
    if (why.empty() && done > MaxFileBytes) why = "larger than 1 MiB";
  }
  ::close(fd);
  if (!why.empty()) return refuse(why);
  return FromText(text);
}

ProfileFile ProfileFile::FromText(std::string_view text) {
  ProfileFile file;
  if (text.starts_with(ByteOrderMark)) {
    file.byteOrderMark_ = true;
    text.remove_prefix(ByteOrderMark.size());
  }
  bool firstLine = true;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const bool crlf = line.ends_with('\r');
    // Every carriage return before the line feed goes: a stray one would otherwise stay in the
    // value, and be lost at the next save.
    while (line.ends_with('\r')) line.remove_suffix(1);
    if (firstLine && crlf) file.lineEnd_ = "\r\n";
    firstLine = false;
    file.lines_.emplace_back(line);
  }
  return file;
}

std::optional<std::string> ProfileFile::ReadValue(std::string_view section,
                                                  std::string_view key) const {
  const auto span = FindSection(lines_, section);
  if (!span) return std::nullopt;
  const auto line = FindKey(lines_, *span, key);
  if (!line) return std::nullopt;
  return CleanValue(EntryOf(lines_[*line])->Value);
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    const std::string& fallback) const {
  return ReadValue(section, key).value_or(fallback);
}

int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t fallback) const {
  const auto value = ReadValue(section, key);
  return value ? ParseInteger(*value).value_or(fallback) : fallback;
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  const auto value = ReadValue(section, key);
  const auto number = value ? ParseInteger(*value) : std::nullopt;
  return number ? *number != 0 : fallback;
}

double ProfileFile::ReadFloat(std::string_view section, std::string_view key, double fallback,
                              char decimalSeparator) const {
  const auto value = ReadValue(section, key);
  return value ? ParseFloat(*value, decimalSeparator).value_or(fallback) : fallback;
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  const std::string entry = std::string(key) + "=" + SingleLine(value);
  const auto span = FindSection(lines_, section);
  if (!span) {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(entry);
    return;
  }
  if (const auto line = FindKey(lines_, *span, key)) {
    // Keeps the key as the file spells it and the blanks around the equals sign, so that only
    // the value changes; a value that brings blanks of its own puts them in place of the file's,
    // so that writing what was read gives the same line again.
    std::string& text = lines_[*line];
    const std::size_t afterEquals = text.find('=') + 1;
    const bool ownBlanks = value.starts_with(' ') || value.starts_with('\t');
    const std::size_t valueStart =
        ownBlanks ? afterEquals : text.find_first_not_of(" \t", afterEquals);
    text = text.substr(0, valueStart) + SingleLine(value);
    return;
  }
  std::size_t last = span->End;
  while (last > span->Header + 1 && TrimBlanks(lines_[last - 1]).empty()) --last;
  lines_.insert(lines_.begin() + std::ptrdiff_t(last), entry);
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void ProfileFile::WriteFloat(std::string_view section, std::string_view key, double value,
                             char decimalSeparator) {
  WriteString(section, key, FormatFloat(value, decimalSeparator));
}

std::string ProfileFile::Text() const {
  std::string text(byteOrderMark_ ? ByteOrderMark : "");
  for (const std::string& line : lines_) text += line + lineEnd_;
  return text;
}

bool ProfileFile::Save(const std::string& path, std::string* reason) const {
  return files::ReplaceFile(path, Text(), reason);
}

}  // namespace profile
