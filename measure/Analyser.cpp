#include "measure/Analyser.h"

#include <algorithm>
#include <cmath>

#include "measure/SignalFrequency.h"

namespace measure {

namespace {

// Above this share of the rate the crossings' fit gives way to the spectral peak: the sine
// through two samples less than a third of a period apart has too little to go on.
constexpr double HighestCrossingShare = 0.45;

// The distortion figures' window, whose leakage lies under any converter's noise.
constexpr SpectrumWindow FiguresWindow = SpectrumWindow::BlackmanHarris;

bool SameUnit(const ReadoutUnit& a, const ReadoutUnit& b) {
  return a.ZeroOffset == b.ZeroOffset && a.PerCount == b.PerCount && a.Calibrated == b.Calibrated;
}

}  // namespace

Analyser::Analyser() : transform_(std::make_unique<SpectrumTransform>(choices_.Points)) {
  result_.BandHz = BandOf(choices_.Band, 0);
}

Analyser::~Analyser() = default;

void Analyser::SetChoices(const AnalyserChoices& choices) {
  AnalyserChoices chosen = choices;
  chosen.Average = std::max(1, chosen.Average);
  if (!IsTransformLength(chosen.Points)) chosen.Points = ShortestTransform;
  if (chosen == choices_) return;
  const bool newLength = chosen.Points != choices_.Points;
  choices_ = chosen;
  if (newLength) transform_ = std::make_unique<SpectrumTransform>(choices_.Points);
  bandGains_.clear();
  Restart(newLength);
}

void Analyser::Restart(bool frames) {
  for (ChannelState* state : {&a_, &b_}) {
    state->FiguresAveraged = state->ShownAveraged = 0;
    if (frames) state->FramesIn = 0;
  }
}

const AnalyserResult& Analyser::Analyse(BufferFrames frames, const AnalysisResult& pass,
                                        const PanelSnapshot& panel,
                                        const Calibration& calibration, uint32_t sampleRate) {
  if (sampleRate != result_.SampleRate || pass.Mode.Calibrated != result_.Calibrated) {
    Restart(true);
    bandGains_.clear();
  }
  if (bandGains_.empty()) {
    bandGains_ = BandGains(choices_.Band, choices_.Weight, sampleRate, choices_.Points);
  }
  result_.SampleRate = sampleRate;
  result_.Calibrated = pass.Mode.Calibrated;
  result_.Points = choices_.Points;
  result_.Window = choices_.Window;
  result_.Average = choices_.Average;
  result_.BandChoice = choices_.Band;
  result_.Weight = choices_.Weight;
  result_.BandHz = BandOf(choices_.Band, sampleRate);
  result_.A.On = panel.A.SwitchDown;
  result_.B.On = panel.B.SwitchDown;
  // A channel switched on again starts afresh: the frames between are not there.
  if (!result_.A.On) a_.FramesIn = a_.FiguresAveraged = a_.ShownAveraged = 0;
  if (!result_.B.On) b_.FramesIn = b_.FiguresAveraged = b_.ShownAveraged = 0;
  if (result_.A.On) {
    AnalyseChannel(frames, Channel::A, UnitOf(pass.Mode, pass.Mode.A, calibration), result_.A,
                   a_);
  }
  if (result_.B.On) {
    AnalyseChannel(frames, Channel::B, UnitOf(pass.Mode, pass.Mode.B, calibration), result_.B,
                   b_);
  }
  return result_;
}

void Analyser::AnalyseChannel(BufferFrames frames, Channel channel, const ReadoutUnit& unit,
                              AnalyserChannel& out, ChannelState& state) {
  if (!SameUnit(unit, state.Unit)) {
    state.Unit = unit;
    state.FramesIn = state.FiguresAveraged = state.ShownAveraged = 0;
  }
  // The latest buffer goes to the end, the older frames move up by a buffer.
  const auto points = static_cast<std::size_t>(choices_.Points);
  state.Frames.resize(points);
  constexpr auto buffer = static_cast<std::size_t>(audio::FramesPerBuffer);
  std::copy(state.Frames.begin() + buffer, state.Frames.end(), state.Frames.begin());
  // A transform of one buffer takes its windowed samples from the levels' pass.
  const bool oneBuffer = points == buffer;
  out.Levels = MeasureLevels(
      frames, channel, unit,
      std::span<double, audio::FramesPerBuffer>(state.Frames.data() + (points - buffer), buffer),
      oneBuffer ? transform_->WindowSamples(FiguresWindow).data() : nullptr,
      oneBuffer ? transform_->Input() : nullptr);
  state.Spans.resize(points / buffer);
  std::copy(state.Spans.begin() + 1, state.Spans.end(), state.Spans.begin());
  state.Spans.back() = {out.Levels.Dc, out.Levels.Min, out.Levels.Max};
  state.FramesIn += audio::FramesPerBuffer;

  if (state.FramesIn < choices_.Points) {
    out.FrequencyHz.reset();
    out.Harmonics.reset();
    out.Gap = FigureGap::FramesComing;
    out.Averaged = 0;
    if (choices_.Spectrum) out.Spectrum.clear();
    return;
  }
  if (oneBuffer) {
    transform_->TransformInput(FiguresWindow);
  } else {
    transform_->Transform(state.Frames, FiguresWindow);
  }
  transform_->Power(true, analysed_);
  const double dcPower = transform_->DcPower();
  Average(analysed_, state.Figures, state.FiguresAveraged);
  out.Averaged = state.FiguresAveraged;
  ReadFigures(out, state, dcPower);

  if (!choices_.Spectrum) return;
  // The figures' window shows from the same transform, with its DC.
  if (choices_.Window != FiguresWindow) {
    transform_->Transform(state.Frames, choices_.Window);
  }
  transform_->Power(false, shown_);
  Average(shown_, out.Spectrum, state.ShownAveraged);
}

void Analyser::Average(PowerSpectrum& latest, PowerSpectrum& average,
                       int32_t& averaged) const {
  // Until the average has its N buffers, it is the plain mean of those it has; the first is
  // taken as it is, so that an average of one is the latest spectrum to the last bit.
  averaged = std::min(averaged + 1, choices_.Average);
  if (averaged == 1 || average.size() != latest.size()) {
    average.swap(latest);
    averaged = 1;
    return;
  }
  const double weight = 1.0 / averaged;
  for (std::size_t k = 0; k < latest.size(); ++k) average[k] += (latest[k] - average[k]) * weight;
}

void Analyser::ReadFigures(AnalyserChannel& out, ChannelState& state, double dcPower) {
  out.FrequencyHz.reset();
  out.Harmonics.reset();
  const uint32_t rate = result_.SampleRate;
  const DistortionInput input{state.Figures, choices_.Points, rate, bandGains_};
  // What is left of a DC after its removal is its rounding, some 300 dB down.
  const std::optional<int32_t> strongest = StrongestBin(state.Figures, 1e-20 * dcPower);
  if (!strongest) {
    out.Gap = FigureGap::NoSignal;
    return;
  }
  const double spectral = RefinedSpectralFrequency(state.Figures, *strongest, rate, choices_.Points);
  if (!StandsClear(input, spectral)) {
    out.Gap = FigureGap::NoClearTone;
    return;
  }
  BufferSpan span = state.Spans.front();
  double dc = 0.0;
  for (const BufferSpan& each : state.Spans) {
    dc += each.Dc;
    span.Min = std::min(span.Min, each.Min);
    span.Max = std::max(span.Max, each.Max);
  }
  dc /= static_cast<double>(state.Spans.size());
  // A tone whose lobe reaches the DC's bins is placed no better than a bin or two by the
  // spectrum: its crossings alone give its frequency, or nothing does.
  const bool nearDc = *strongest <= HalfLobeBins(FiguresWindow);
  const std::optional<double> crossings =
      CrossingFitFrequency(state.Frames, rate, spectral, dc, span.Max - span.Min, nearDc);
  if (nearDc && !crossings) {
    out.Gap = FigureGap::NoClearTone;
    return;
  }
  const double binHertz = static_cast<double>(rate) / choices_.Points;
  const bool crossingsHold =
      crossings && (nearDc || (std::abs(*crossings - spectral) <= binHertz &&
                               spectral <= HighestCrossingShare * rate));
  const double hertz = crossingsHold ? *crossings : spectral;
  out.FrequencyHz = hertz;
  out.Harmonics = MeasureDistortion(input, hertz, out.Gap);
}

}  // namespace measure
