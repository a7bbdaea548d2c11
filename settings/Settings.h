#pragma once

#include <string>

#include "measure/Calibration.h"
#include "platform/profile/ProfileFile.h"
#include "platform/wavein/generator/GeneratorConfig.h"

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

// Everything the settings file gives the main window, read by the file's rules: a missing key or
// an unusable value gives the default, silently.
struct Settings {
  bool DebugMode = false;
  bool XPlook = false;
  bool ChannelR = false;  // read, and (as ever) without effect: channel A starts on
  bool ChannelL = false;  // the start state of channel B's display switch
  std::string DeviceName = NotConfigured;
  std::string LineInName = NotConfigured;
  Calibration Cal;
  PanelCaptions Panel;
  VisibleCaptions Visible;
  wavein::GeneratorConfig Generator;
};

Settings ReadSettings(const profile::ProfileFile& file, char decimalSeparator);
