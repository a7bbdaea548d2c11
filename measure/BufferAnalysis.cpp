#include "measure/BufferAnalysis.h"

#include <cmath>

#include "measure/ReadoutFormat.h"

namespace {

// The frequency counters look at the raw sample, before the zero offset.
constexpr int32_t CrossingLevel = 1000;
constexpr const char* BlankCaption = "    ";

// The sample rate over the mean period between the first and the last rising crossing of
// CrossingLevel, cut to whole hertz; 0 below two crossings. The sample before frame 0 is taken
// to be the first displayed one.
double FrequencyOf(BufferFrames frames, Channel channel, int16_t firstDisplayed,
                   uint32_t sampleRate) {
  int16_t previous = firstDisplayed;
  int32_t firstCrossing = -1;
  int32_t lastCrossing = -1;
  int32_t crossings = 0;
  for (int32_t frame = 0; frame < capture::FramesPerBuffer; ++frame) {
    const int16_t sample = Sample(frames, frame, channel);
    if (sample >= CrossingLevel && previous < CrossingLevel) {
      if (crossings++ == 0) firstCrossing = frame;
      lastCrossing = frame;
    }
    previous = sample;
  }
  const int32_t periods = crossings - 1;
  const int32_t periodSamples = lastCrossing - firstCrossing;
  if (periodSamples == 0) return 0.0;
  return std::trunc(static_cast<double>(int64_t{sampleRate} * periods) / periodSamples);
}

// The mean of the zero-corrected samples (DC) or of their magnitudes (AC), truncated toward
// zero. The sum is wider than the frames need so that no zero offset from the settings can
// overflow it.
int64_t MeanOf(BufferFrames frames, Channel channel, int64_t zeroOffset, bool rectifying) {
  int64_t sum = 0;
  for (int32_t frame = 0; frame < capture::FramesPerBuffer; ++frame) {
    const int64_t corrected = Sample(frames, frame, channel) - zeroOffset;
    sum += rectifying ? std::abs(corrected) : corrected;
  }
  return sum / capture::FramesPerBuffer;
}

ChannelResult Readout(double value, double frequency, const ChannelPanel& panel,
                      const ChannelMode& mode, char decimalSeparator) {
  ChannelResult result;
  result.Value = value;
  result.Frequency = frequency;
  if (!panel.SwitchDown) {
    result.Display = BlankCaption;
    result.FrequencyText = BlankCaption;
    return result;
  }
  result.Display = FormatFixed(value, mode.Precision, mode.Decimals, decimalSeparator);
  result.Display += mode.UnitLetter;
  result.Display += ' ';
  result.FrequencyText = panel.HzDown ? FormatHertz(frequency) + ' ' : BlankCaption;
  return result;
}

}  // namespace

AnalysisResult AnalyseBuffer(BufferFrames frames, const PanelSnapshot& panel,
                             const Calibration& calibration, uint32_t sampleRate,
                             char decimalSeparator) {
  AnalysisResult result;
  result.Mode = SetUpMode(panel, calibration);
  result.Trigger = SearchTrigger(frames, panel, calibration.MaxLevel);

  const int32_t start = result.Trigger.TriggerStart;
  const auto analyse = [&](Channel channel, const ChannelPanel& channelPanel,
                           const ChannelMode& mode) {
    const auto mean =
        static_cast<double>(MeanOf(frames, channel, mode.ZeroOffset, channelPanel.HzDown));
    const double value =
        result.Mode.Calibrated ? mean * mode.Factor * calibration.VoltsPerCount : mean;
    const bool counting = channelPanel.SwitchDown && channelPanel.HzDown;
    const double frequency =
        counting ? FrequencyOf(frames, channel, Sample(frames, start, channel), sampleRate) : 0.0;
    return Readout(value, frequency, channelPanel, mode, decimalSeparator);
  };
  result.A = analyse(Channel::A, panel.A, result.Mode.A);
  result.B = analyse(Channel::B, panel.B, result.Mode.B);
  return result;
}
