#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "measure/FrequencyTransform.h"
#include "measure/MeasurementBand.h"
#include "measure/PanelSnapshot.h"
#include "measure/StepResponse.h"
#include "settings/Settings.h"
#include "tools/PanelChoice.h"

namespace tools {

enum class TriggerSource { Off, A, B };

// The command line of kalvinta-measure. The front-panel choices stay unset unless given: their
// defaults are the panel's start state, which depends on the settings file.
struct MeasureOptions {
  std::string WavPath;  // "-" for standard input
  std::string IniPath;  // empty: the program's settings file, when there is one, else the defaults
  std::optional<bool> ChannelA;
  std::optional<bool> ChannelB;
  std::optional<bool> AcA;
  std::optional<bool> AcB;
  std::optional<int32_t> RangeA;
  std::optional<int32_t> RangeB;
  std::optional<bool> Raw;  // the RawData button pressed
  TriggerSource Trigger = TriggerSource::Off;
  std::optional<int32_t> TriggerLevelA;  // counts
  std::optional<int32_t> TriggerLevelB;
  std::optional<uint32_t> CsvIntervalMs;
  std::optional<uint32_t> CsvSeconds;
  std::optional<uint64_t> PictureBuffer;
  std::string PicturePath;
  bool Stats = false;  // the analyser's figures instead of the readouts
  std::optional<uint64_t> SpectrumBuffer;
  std::string SpectrumPath;
  // The analyser's choices for --stats and --spectrum; unset, those of the settings'
  // [Analyser], as the analyser window has them.
  std::optional<int32_t> FftPoints;
  std::optional<int32_t> Average;
  std::optional<measure::Bandwidth> Band;
  std::optional<measure::Weighting> Weight;
  std::optional<measure::SpectrumWindow> Window;
  // --stats on one thread or two; unset, two where the tool may run on two cores or more.
  std::optional<int32_t> Threads;
  std::optional<measure::SweepPlan> Response;  // --response: the sweep the recording holds
  bool Help = false;
  bool Version = false;
};

struct ParsedOptions {
  MeasureOptions Options;
  std::string Error;  // empty when the command line is usable
};

// The arguments after the program name. Options take their value as the next argument or after
// "=" ("--range-a 2", "--range-a=2"); the last of a repeated option counts.
ParsedOptions ParseMeasureOptions(std::span<const std::string> arguments);

PanelChoice ChoosePanel(const MeasureOptions& options, const settings::Settings& settings);

// Where start-up puts both trigger-level sliders: 0.9 x MaxLevel rounded half to even, within
// the sliders' travel.
int32_t StartTrigLevelPosition(uint16_t maxLevel);

std::string_view MeasureHelp();

}  // namespace tools
