/*
 * Measures the levels, frequency, distortion and averaged spectrum of each channel switched on, in
 * the unit of the pass's mode. Results are filled in place, so the reference Analyse returns shows
 * new figures after the next call. Both channels share one transform and its two power spectra, so
 * they must be worked through one after the other.
 */
#include "measure/Analyser.h"

#include <algorithm>

#include "measure/SignalFrequency.h"

void Analyser::SetChoices(const AnalyserChoices& choices) {
  if (choices == choices_) return;
  choices_ = choices;
  choices_.Average = std::max(1, choices_.Average);
  // Zeroing the counts is enough: the next buffer gets weight 1 and replaces the old spectrum.
  averagedA_ = averagedB_ = 0;
}

const AnalyserResult& Analyser::Analyse(BufferFrames frames, const AnalysisResult& pass,
                                        const PanelSnapshot& panel,
                                        const Calibration& calibration, uint32_t sampleRate) {
  // Compared before result_ takes the new values below; averaging across a change would mix bins
  // of different frequency or unit.
  if (sampleRate != result_.SampleRate || pass.Mode.Calibrated != result_.Calibrated) {
    averagedA_ = averagedB_ = 0;
  }
  result_.SampleRate = sampleRate;
  result_.Calibrated = pass.Mode.Calibrated;
  result_.A.On = panel.A.SwitchDown;
  result_.B.On = panel.B.SwitchDown;
  // A channel switched on again starts its average afresh.
  if (!result_.A.On) averagedA_ = 0;
  if (!result_.B.On) averagedB_ = 0;
  if (result_.A.On) {
    AnalyseChannel(frames, Channel::A, UnitOf(pass.Mode, pass.Mode.A, calibration), sampleRate,
                   result_.A, averagedA_);
  }
  if (result_.B.On) {
    AnalyseChannel(frames, Channel::B, UnitOf(pass.Mode, pass.Mode.B, calibration), sampleRate,
                   result_.B, averagedB_);
  }
  return result_;
}

void Analyser::AnalyseChannel(BufferFrames frames, Channel channel, const ReadoutUnit& unit,
                              uint32_t sampleRate, AnalyserChannel& out, int32_t& averaged) {
  out.Levels = MeasureLevels(frames, channel, unit);
  out.FrequencyHz = MeanCrossingFrequency(frames, channel, sampleRate);
  transform_.Transform(frames, channel, unit);
  transform_.Power(SpectrumWindow::Hann, hann_);
  transform_.Power(SpectrumWindow::FlatTop, flatTop_);
  out.Harmonics.reset();
  if (out.FrequencyHz) out.Harmonics = FindDistortion(hann_, flatTop_, sampleRate, *out.FrequencyHz);

  if (!choices_.Spectrum) return;
  const PowerSpectrum& shown = choices_.Window == SpectrumWindow::Hann ? hann_ : flatTop_;
  // Until the average has its N buffers, it is the plain mean of those it has.
  averaged = std::min(averaged + 1, choices_.Average);
  // With Average 4 the weights run 1, 1/2, 1/3, 1/4 and then stay at 1/4, which turns the plain
  // mean into an exponential one.
  const float weight = 1.0f / static_cast<float>(averaged);
  for (int32_t k = 0; k < SpectrumBins; ++k) {
    out.Spectrum[k] += (shown[k] - out.Spectrum[k]) * weight;
  }
}
