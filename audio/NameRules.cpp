#include "audio/NameRules.h"

#include <algorithm>

namespace audio {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), LowerAscii);
  return result;
}

// Unsigned, so that the bytes of a UTF-8 name are not taken for control characters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool ExactTrimMatch(std::string_view a, std::string_view b) {
  return Lower(Trim(a)) == Lower(Trim(b));
}

bool ExactMatch(std::string_view deviceName, std::string_view mixerName) {
  return !deviceName.empty() && deviceName == mixerName;
}

bool PrefixLineMatch(std::string_view lineInName, std::string_view connection) {
  return !lineInName.empty() && Lower(connection).starts_with(Lower(lineInName));
}

// Folding both to the same case finds the same occurrences as upper-casing both would.
bool ContainsLineMatch(std::string_view lineInName, std::string_view connection) {
  return !lineInName.empty() && Lower(connection).find(Lower(lineInName)) != std::string::npos;
}

int LineInSearch(const std::vector<std::string>& connections, std::string_view lineInName,
                 LineRule rule) {
  for (size_t j = 0; j < connections.size(); ++j) {
    if (rule(lineInName, connections[j])) return static_cast<int>(j);
  }
  return -1;
}

}  // namespace audio
