#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/ProfileNumbers.h"

namespace profile {

// A settings ("profile") file with the Windows reading rules: section and key names compared
// without regard to case, a value taken without its surrounding blanks and one pair of
// enclosing quotes, and at most MaxValueLength characters of it. Writing replaces a key where it
// stands and keeps every other line, comments included; a missing key is added at the end of
// its section, a missing section at the end of the file.
class ProfileFile {
 public:
  static constexpr std::size_t MaxValueLength = 2047;
  // A settings file is a few kilobytes; anything this large is not one.
  static constexpr std::size_t MaxFileBytes = 1024 * 1024;

  ProfileFile() = default;
  // A missing or unreadable file gives an empty profile: every read then yields its default.
  static ProfileFile Load(const std::string& path);
  // Reads a regular file of at most MaxFileBytes. Anything else (a FIFO, a device, a folder, a
  // larger file) is refused without waiting on it, as is a file that cannot be read: nothing
  // is returned and *reason says why, with *missing set when there is no such file.
  static std::optional<ProfileFile> Read(const std::string& path, std::string* reason,
                                         bool* missing = nullptr);
  static ProfileFile FromText(std::string_view text);

  // The cleaned value, or nothing when the section or key is absent.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& fallback) const;
  // Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$"; anything else, or a
  // number outside 32 bits, gives the fallback.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  // An integer: 0 is false, any other integer true; a word gives the fallback.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
  // A decimal number written with decimalSeparator (optional sign and exponent).
  double ReadFloat(std::string_view section, std::string_view key, double fallback,
                   char decimalSeparator) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value,
                  char decimalSeparator);

  // The whole file as it would be saved.
  std::string Text() const;
  // Writes Text() in place of the file at path, which is replaced whole or not at all. A link to
  // a regular file stays a link: the file it leads to is replaced in its own folder, keeping its
  // permission bits as any replaced file does. A name that leads to anything but a regular file
  // is refused. On failure returns false and puts the reason in *reason.
  bool Save(const std::string& path, std::string* reason) const;

 private:
  std::vector<std::string> lines_;  // without their line ends
  std::string lineEnd_ = "\n";      // the file's own line end, kept when saving
  bool byteOrderMark_ = false;      // a UTF-8 mark at the start is kept too
};

}  // namespace profile
