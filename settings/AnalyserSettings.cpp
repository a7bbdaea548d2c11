/*
 * Converts the analyser window's choices to and from their section of the settings file. The
 * enumerations and two of the flags are stored as words: ReadChoice looks a word up in a table of
 * values and names, and NameOf goes the other way for the enumerations. Reading starts from a
 * default AnalyserSettings and lets the file's values replace its fields where they pass their
 * checks. Saving hands WriteAnalyserSettings to UpdateSettingsFile, which runs it on the file as
 * read.
 */
#include "settings/AnalyserSettings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>

#include "settings/SectionUpdate.h"

namespace settings {

namespace {

// Each enumerator needs an entry here, since NameOf dereferences the one it finds; the same holds
// for the two tables below. Changing a spelling makes files that hold the old one read as the
// default.
constexpr std::array<std::pair<WindowSetting, std::string_view>, 4> WindowNames = {{
    {WindowSetting::Hann, "Hann"},
    {WindowSetting::FlatTop, "FlatTop"},
    {WindowSetting::BlackmanHarris, "BlackmanHarris"},
    {WindowSetting::Rectangular, "Rectangular"},
}};
constexpr std::array<std::pair<BandwidthSetting, std::string_view>, 3> BandwidthNames = {{
    {BandwidthSetting::Audio20k, "20-20000"},
    {BandwidthSetting::Audio22k, "22-22000"},
    {BandwidthSetting::Full, "full"},
}};
constexpr std::array<std::pair<LevelUnitSetting, std::string_view>, 4> LevelUnitNames = {{
    {LevelUnitSetting::Dbv, "dBV"},
    {LevelUnitSetting::Dbu, "dBu"},
    {LevelUnitSetting::Dbfs, "dBFS"},
    {LevelUnitSetting::Dbr, "dBr"},
}};

// The choice whose name the key holds, in any letter case as the file's names are.
template <typename Choice, std::size_t Count>
Choice ReadChoice(const profile::ProfileFile& file, std::string_view key,
                  const std::array<std::pair<Choice, std::string_view>, Count>& names,
                  Choice fallback) {
  const std::optional<std::string> value = file.ReadValue(AnalyserSection, key);
  if (!value) return fallback;
  for (const auto& [choice, name] : names) {
    // Lengths must match as well as letters: "flattop" gives FlatTop, while "flat" falls through
    // to the fallback.
    const bool same = std::ranges::equal(*value, name, [](char a, char b) {
      // tolower is undefined for negative values other than EOF, which a plain char can hold for
      // bytes above 127, hence the casts.
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
    if (same) return choice;
  }
  return fallback;
}

template <typename Choice, std::size_t Count>
std::string_view NameOf(Choice choice,
                        const std::array<std::pair<Choice, std::string_view>, Count>& names) {
  return std::ranges::find(names, choice, &std::pair<Choice, std::string_view>::first)->second;
}

}  // namespace

AnalyserSettings ReadAnalyserSettings(const profile::ProfileFile& file, char decimalSeparator) {
  AnalyserSettings settings;
  const int32_t width = file.ReadInteger(AnalyserSection, "Width", 0);
  const int32_t height = file.ReadInteger(AnalyserSection, "Height", 0);
  // A missing size reads as 0 and leaves Place empty. Left and Top are taken as they are, negative
  // ones included.
  if (width > 0 && height > 0) {
    settings.Place = AnalyserPlace{file.ReadInteger(AnalyserSection, "Left", 0),
                                   file.ReadInteger(AnalyserSection, "Top", 0), width, height};
  }
  settings.Window = ReadChoice(file, "Window", WindowNames, settings.Window);
  // A length that is no power of two in the range would be a transform nobody chose.
  const int32_t points = file.ReadInteger(AnalyserSection, "Points", AnalyserSettings::MinPoints);
  // The range check comes first, so the cast sees a positive number. That leaves 4096, 8192,
  // 16384, 32768 and 65536; 5000 keeps the default.
  if (points >= AnalyserSettings::MinPoints && points <= AnalyserSettings::MaxPoints &&
      std::has_single_bit(static_cast<uint32_t>(points))) {
    settings.Points = points;
  }
  // Unlike Points, an average out of range is pulled to the nearest limit: 500 becomes 100 and 0
  // becomes 1.
  settings.Average =
      std::clamp(file.ReadInteger(AnalyserSection, "Average", 1), 1, AnalyserSettings::MaxAverage);
  settings.Bandwidth = ReadChoice(file, "Bandwidth", BandwidthNames, settings.Bandwidth);
  settings.AWeighting = ReadChoice(
      file, "Weighting",
      std::array<std::pair<bool, std::string_view>, 2>{{{false, "none"}, {true, "A"}}}, false);
  settings.LevelUnit = ReadChoice(file, "LevelUnit", LevelUnitNames, settings.LevelUnit);
  const double reference = file.ReadFloat(AnalyserSection, "Reference", 0.0, decimalSeparator);
  // A missing key reads as 0.0 and so leaves the optional empty, as a negative or infinite number
  // does.
  if (reference > 0.0 && std::isfinite(reference)) settings.Reference = reference;
  settings.ReferenceCalibrated = file.ReadBool(AnalyserSection, "ReferenceCalibrated", true);
  settings.Density = ReadChoice(
      file, "Scale",
      std::array<std::pair<bool, std::string_view>, 2>{{{false, "PerBin"}, {true, "Density"}}},
      false);
  settings.LogFrequency = file.ReadBool(AnalyserSection, "LogFrequency", false);
  settings.PeakHold = file.ReadBool(AnalyserSection, "PeakHold", false);
  settings.SingleShot = file.ReadBool(AnalyserSection, "SingleShot", false);
  return settings;
}

void WriteAnalyserSettings(profile::ProfileFile& file, const AnalyserSettings& settings,
                           char decimalSeparator) {
  // Without a place none of the four keys is written, so a position already in the file stays
  // there.
  if (settings.Place) {
    file.WriteInteger(AnalyserSection, "Left", settings.Place->Left);
    file.WriteInteger(AnalyserSection, "Top", settings.Place->Top);
    file.WriteInteger(AnalyserSection, "Width", settings.Place->Width);
    file.WriteInteger(AnalyserSection, "Height", settings.Place->Height);
  }
  file.WriteString(AnalyserSection, "Window", NameOf(settings.Window, WindowNames));
  file.WriteInteger(AnalyserSection, "Points", settings.Points);
  file.WriteInteger(AnalyserSection, "Average", settings.Average);
  file.WriteString(AnalyserSection, "Bandwidth", NameOf(settings.Bandwidth, BandwidthNames));
  file.WriteString(AnalyserSection, "Weighting", settings.AWeighting ? "A" : "none");
  file.WriteString(AnalyserSection, "LevelUnit", NameOf(settings.LevelUnit, LevelUnitNames));
  // The two keys go together, as the number means volts or counts depending on the flag.
  if (settings.Reference) {
    file.WriteFloat(AnalyserSection, "Reference", *settings.Reference, decimalSeparator);
    file.WriteBool(AnalyserSection, "ReferenceCalibrated", settings.ReferenceCalibrated);
  }
  file.WriteString(AnalyserSection, "Scale", settings.Density ? "Density" : "PerBin");
  file.WriteBool(AnalyserSection, "LogFrequency", settings.LogFrequency);
  file.WriteBool(AnalyserSection, "PeakHold", settings.PeakHold);
  file.WriteBool(AnalyserSection, "SingleShot", settings.SingleShot);
}

bool SaveAnalyserSettings(const std::string& path, const AnalyserSettings& settings,
                          char decimalSeparator, std::string* reason) {
  return UpdateSettingsFile(
      path,
      [&](profile::ProfileFile& file) { WriteAnalyserSettings(file, settings, decimalSeparator); },
      reason);
}

}  // namespace settings
