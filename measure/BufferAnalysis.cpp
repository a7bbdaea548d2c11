#include "measure/BufferAnalysis.h"

#include <cmath>

#include "measure/BufferSums.h"
#include "measure/ReadoutFormat.h"

namespace measure {

namespace {

// The frequency counters look at the raw sample, before the zero offset.
constexpr int16_t CrossingLevel = 1000;
constexpr const char* BlankCaption = "    ";

// The sample rate over the mean period between the first and the last rising crossing, cut to
// whole hertz; 0 below two crossings.
double FrequencyOf(const ChannelSums& sums, uint32_t sampleRate) {
  const int32_t periods = sums.Crossings - 1;
  const int32_t periodSamples = sums.LastCrossing - sums.FirstCrossing;
  if (periodSamples == 0) return 0.0;
  return std::trunc(static_cast<double>(int64_t{sampleRate} * periods) / periodSamples);
}

// The texts of a channel whose Value and Frequency are set, written into its result.
void WriteTexts(ChannelResult& result, const ChannelPanel& panel, const ChannelMode& mode,
                char decimalSeparator) {
  if (!panel.SwitchDown) {
    result.Display = BlankCaption;
    result.FrequencyText = BlankCaption;
    return;
  }
  result.Display = FormatFixed(result.Value, mode.Precision, mode.Decimals, decimalSeparator);
  result.Display += mode.UnitLetter;
  result.Display += ' ';
  if (panel.HzDown) {
    result.FrequencyText = FormatHertz(result.Frequency);
    result.FrequencyText += ' ';
  } else {
    result.FrequencyText = BlankCaption;
  }
}

}  // namespace

AnalysisResult AnalyseBuffer(BufferFrames frames, const PanelSnapshot& panel,
                             const Calibration& calibration, uint32_t sampleRate,
                             char decimalSeparator) {
  AnalysisResult result;
  result.Mode = SetUpMode(panel, calibration);
  result.Trigger = SearchTrigger(frames, panel, calibration.MaxLevel);

  // The sample before frame 0 is taken to be the first displayed one; the sums are wider than
  // the frames need so that no zero offset from the settings can overflow them.
  const int32_t start = result.Trigger.TriggerStart;
  SumsRequest request;
  request.ZeroOffset = {result.Mode.A.ZeroOffset, result.Mode.B.ZeroOffset};
  request.Rectified = {panel.A.HzDown, panel.B.HzDown};
  request.Before = {Sample(frames, start, Channel::A), Sample(frames, start, Channel::B)};
  request.CrossingLevel = CrossingLevel;
  const std::array<ChannelSums, 2> sums = SumChannels(frames, request);
  const auto analyse = [&](Channel channel, const ChannelPanel& channelPanel,
                           const ChannelMode& mode, ChannelResult& out) {
    // The mean of the zero-corrected samples (DC) or of their magnitudes (AC), truncated
    // toward zero.
    const ChannelSums& channelSums = sums[static_cast<int32_t>(channel)];
    const auto mean = static_cast<double>(channelSums.Sum / audio::FramesPerBuffer);
    out.Value = result.Mode.Calibrated ? mean * mode.Factor * calibration.VoltsPerCount : mean;
    const bool counting = channelPanel.SwitchDown && channelPanel.HzDown;
    out.Frequency = counting ? FrequencyOf(channelSums, sampleRate) : 0.0;
    WriteTexts(out, channelPanel, mode, decimalSeparator);
  };
  analyse(Channel::A, panel.A, result.Mode.A, result.A);
  analyse(Channel::B, panel.B, result.Mode.B, result.B);
  return result;
}

}  // namespace measure
