#pragma once

#include <cstdint>
#include <optional>

#include "measure/BufferAnalysis.h"
#include "measure/Distortion.h"
#include "measure/SignalLevels.h"
#include "measure/FrequencyTransform.h"

// What the analyser reads of one channel. A channel switched off on the panel is off here too,
// and its figures are left as they were.
struct AnalyserChannel {
  bool On = false;
  SignalLevels Levels;
  std::optional<double> FrequencyHz;  // empty: no signal
  std::optional<Distortion> Harmonics;  // empty with no signal
  PowerSpectrum Spectrum{};              // through the chosen window, averaged
};

struct AnalyserResult {
  uint32_t SampleRate = 0;
  bool Calibrated = false;  // the levels in volts, else in counts
  AnalyserChannel A;
  AnalyserChannel B;
};

struct AnalyserChoices {
  SpectrumWindow Window = SpectrumWindow::Hann;
  int32_t Average = 1;  // buffers in the exponential average of the spectrum; 1 is none
  // Off where only the figures are read: the shown spectrum is then neither filtered nor
  // averaged, and stays as it was.
  bool Spectrum = true;
  bool operator==(const AnalyserChoices&) const = default;
};

// The analyser: a second reader of every buffer pass, for the window and the offline tool
// alike. Everything it needs is made once; a buffer allocates nothing.
class Analyser {
 public:
  void SetChoices(const AnalyserChoices& choices);
  const AnalyserChoices& Choices() const { return choices_; }

  // Measures a buffer as the pass read it: its mode gives the unit, the panel the channels.
  // A change of sample rate, unit or window starts the average anew.
  const AnalyserResult& Analyse(BufferFrames frames, const AnalysisResult& pass,
                                const PanelSnapshot& panel, const Calibration& calibration,
                                uint32_t sampleRate);
  const AnalyserResult& Result() const { return result_; }

 private:
  void AnalyseChannel(BufferFrames frames, Channel channel, const ReadoutUnit& unit,
                      uint32_t sampleRate, AnalyserChannel& out, int32_t& averaged);

  AnalyserChoices choices_;
  SpectrumTransform transform_;
  PowerSpectrum hann_{};
  PowerSpectrum flatTop_{};
  AnalyserResult result_;
  int32_t averagedA_ = 0;
  int32_t averagedB_ = 0;
};
