#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "measure/BufferAnalysis.h"
#include "measure/Distortion.h"
#include "measure/FrequencyTransform.h"
#include "measure/MeasurementBand.h"
#include "measure/SignalLevels.h"

namespace measure {

// What the analyser reads of one channel. A channel switched off on the panel is off here too,
// and its figures are left as they were.
//
// The frequency and the distortion figures come from the transform over the latest Points
// frames (the latest buffer, or the buffers before it too for a longer transform), and they
// refer to one tone, the fundamental: the strongest one, which must stand 20 dB above every
// other bin of the measurement band but its harmonics'. The frequency is the least-squares fit
// over all the frames' crossings where it agrees within a bin with the spectral peak's, and the
// peak's, refined between its bins, where it does not or above 0.45 x the rate. Gap says why a
// figure is empty; no figure is ever a NaN or an infinity.
struct AnalyserChannel {
  bool On = false;
  SignalLevels Levels;                  // of the latest buffer alone
  std::optional<double> FrequencyHz;    // the fundamental's
  std::optional<Distortion> Harmonics;  // of the same tone, averaged as chosen
  FigureGap Gap = FigureGap::NoSignal;
  // The buffers in the figures' average so far: it counts up to the Average chosen.
  int32_t Averaged = 0;
  // The bins 0 .. Points / 2 through the chosen window, averaged as chosen; with an average of
  // one, exactly the latest transform's. Empty until the transform has its frames.
  PowerSpectrum Spectrum;
};

struct AnalyserResult {
  uint32_t SampleRate = 0;
  bool Calibrated = false;  // the levels in volts, else in counts
  // The choices in force: the transform's length, the spectrum's window, the buffers averaged,
  // and the measurement band of THD+N and noise (clipped to the rate) with its weighting.
  int32_t Points = ShortestTransform;
  SpectrumWindow Window = SpectrumWindow::Hann;
  int32_t Average = 1;
  Bandwidth BandChoice = Bandwidth::Audio20k;
  Weighting Weight = Weighting::None;
  Band BandHz;
  AnalyserChannel A;
  AnalyserChannel B;
};

struct AnalyserChoices {
  SpectrumWindow Window = SpectrumWindow::Hann;
  // Buffers in the exponential average of the spectrum and of the distortion figures' power
  // spectrum; 1 is none.
  int32_t Average = 1;
  // Off where only the figures are read: the shown spectrum is then neither filtered nor
  // averaged, and stays as it was.
  bool Spectrum = true;
  int32_t Points = ShortestTransform;  // 4096 .. 65536, a power of two
  Bandwidth Band = Bandwidth::Audio20k;
  Weighting Weight = Weighting::None;
  bool operator==(const AnalyserChoices&) const = default;
};

// The analyser: a second reader of every buffer pass, for the window and the offline tool
// alike. Everything it needs is made when the choices are; a buffer allocates nothing.
class Analyser {
 public:
  Analyser();
  ~Analyser();

  // A change starts the averages anew, and a new length the transform's frames too.
  void SetChoices(const AnalyserChoices& choices);
  const AnalyserChoices& Choices() const { return choices_; }

  // Measures a buffer as the pass read it: its mode gives the unit, the panel the channels.
  // A change of sample rate or unit starts the frames and averages anew.
  const AnalyserResult& Analyse(BufferFrames frames, const AnalysisResult& pass,
                                const PanelSnapshot& panel, const Calibration& calibration,
                                uint32_t sampleRate);
  const AnalyserResult& Result() const { return result_; }

 private:
  // What the levels of one buffer give the crossings: their mean and span.
  struct BufferSpan {
    double Dc = 0.0;
    double Min = 0.0;
    double Max = 0.0;
  };
  struct ChannelState {
    std::vector<double> Frames;  // the latest Points frames in the readout's unit, oldest first
    std::vector<BufferSpan> Spans;  // of the buffers those frames came in, oldest first
    int64_t FramesIn = 0;
    ReadoutUnit Unit;
    PowerSpectrum Figures;  // the Blackman-Harris power without the DC, averaged
    int32_t FiguresAveraged = 0;
    int32_t ShownAveraged = 0;
  };

  void Restart(bool frames);
  void AnalyseChannel(BufferFrames frames, Channel channel, const ReadoutUnit& unit,
                      AnalyserChannel& out, ChannelState& state);
  void ReadFigures(AnalyserChannel& out, ChannelState& state, double dcPower);
  // Takes latest into the average; latest is left with what it swapped out.
  void Average(PowerSpectrum& latest, PowerSpectrum& average, int32_t& averaged) const;

  AnalyserChoices choices_;
  std::unique_ptr<SpectrumTransform> transform_;
  std::vector<double> bandGains_;
  PowerSpectrum analysed_;
  PowerSpectrum shown_;
  AnalyserResult result_;
  ChannelState a_;
  ChannelState b_;
};

}  // namespace measure
