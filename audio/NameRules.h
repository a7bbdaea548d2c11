#pragma once

#include <string>
#include <string_view>
#include <vector>

// How device, mixer and line names are compared. Case is folded for the ASCII letters only, so
// that a name in another script is compared byte for byte.
namespace audio {

// Start-up device and mixer names: both lower-cased and stripped of leading and trailing
// characters with codes up to 32 (blanks and control characters), then equal.
bool ExactTrimMatch(std::string_view a, std::string_view b);
// A device name and a mixer name on a device change: equal as they are; an empty device name
// matches nothing.
bool ExactMatch(std::string_view deviceName, std::string_view mixerName);
// The start-up line rule: the connection name begins with lineInName, in any case.
bool PrefixLineMatch(std::string_view lineInName, std::string_view connection);
// The device-change line rule: lineInName occurs anywhere in the connection name, in any case.
bool ContainsLineMatch(std::string_view lineInName, std::string_view connection);

using LineRule = bool (*)(std::string_view lineInName, std::string_view connection);

// The index of the first connection that matches lineInName by rule; -1 when none does.
int LineInSearch(const std::vector<std::string>& connections, std::string_view lineInName,
                 LineRule rule);

}  // namespace audio
