#pragma once

#include <string>
#include <vector>

#include "measure/Calibration.h"
#include "platform/profile/ProfileFile.h"
#include "platform/wavein/generator/GeneratorConfig.h"

namespace settings {

// The captions of the buttons whose caption follows their state.
struct PanelCaptions {
  std::string Trigger = "Trigger";
  std::string TriggerDisable = "Trig.disable";
  std::string RawData = "Raw data";
  std::string Calibrated = "Calibrated";
  std::string Start = "Start";
  std::string Stop = "Stop";
  std::string StartSaving = "Start saving";
  std::string StopSaving = "Stop saving";
  std::string Hold = "Hold";
  std::string Release = "Release";
};

// The fixed captions of the front panel.
struct VisibleCaptions {
  std::string Caption = "Kalvinta and Devidozava";
  std::string ChannelA = "Channel A";
  std::string ChannelB = "Channel B";
  std::string TrigA = "A";
  std::string TrigB = "B";
  std::string TimeBase = "Time base:";
  std::string SavingDefinition = "Saving definitions";
  std::string About = "About";
  std::string Help = "Help";
  std::string Close = "Close";
};

inline constexpr const char* NotConfigured = "Unknown";

// A value of the file that is not used: it cannot be read as its type, or it makes no sense as
// what it sets (a calibration that would divide by zero or give readouts beyond any input).
// Its default takes its place, and the program names it rather than measure with it in silence.
struct UnusedValue {
  std::string Section;
  std::string Key;
  std::string Value;    // as the file holds it
  std::string Why;      // "not a number", "must lie between 1 and 65535", ...
  std::string Default;  // the value used in its place, as the file would hold it
};

// Everything the settings file gives the main window, read by the file's rules: a missing key
// gives the default; so does an unusable value, which is listed in Unused.
struct Settings {
  bool DebugMode = false;
  bool XPlook = false;
  bool ChannelR = false;  // read, and (as ever) without effect: channel A starts on
  bool ChannelL = false;  // the start state of channel B's display switch
  std::string DeviceName = NotConfigured;
  std::string LineInName = NotConfigured;
  measure::Calibration Cal;
  PanelCaptions Panel;
  VisibleCaptions Visible;
  wavein::GeneratorConfig Generator;
  std::vector<UnusedValue> Unused;  // in the order of reading
};

// The settings as the file gives them; a number's decimal mark may be the locale's
// decimalSeparator, a point or a comma.
Settings ReadSettings(const profile::ProfileFile& file, char decimalSeparator);

// For the debug log: "[Calibration] MaxVoltage=0 is not used: must lie above 0 and at most 1000;
// the default 0.1 is used."
std::string UnusedValueLine(const UnusedValue& unused);
// One line for the status bar that names every unused value; empty when there is none.
std::string UnusedValuesSummary(const std::vector<UnusedValue>& unused);

}  // namespace settings
