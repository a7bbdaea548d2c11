#include "audio/OutputSignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace audio {

namespace {

constexpr std::array<std::pair<std::string_view, OutputWave>, 9> WaveNames{{
    {"sine", OutputWave::Sine},
    {"square", OutputWave::Square},
    {"triangle", OutputWave::Triangle},
    {"sawtooth", OutputWave::Sawtooth},
    {"white", OutputWave::WhiteNoise},
    {"pink", OutputWave::PinkNoise},
    {"smpte", OutputWave::Smpte},
    {"ccif", OutputWave::Ccif},
    {"silence", OutputWave::Silence},
}};

constexpr double SineRms = std::numbers::sqrt2 / 2.0;

// Paul Kellet's pink filter: six one-pole sections in parallel with the white input and its
// last value, within 0.05 dB of −3 dB an octave across the audio band at 44.1 kHz.
constexpr std::array<double, 6> PinkPoles{0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
constexpr std::array<double, 6> PinkGains{0.0555179, 0.0750759, 0.1538520,
                                          0.3104856, 0.5329522, -0.0168980};
constexpr double PinkDirect = 0.5362;
constexpr double PinkDelayed = 0.115926;

// The filter's power gain for white noise: the sum of its squared impulse response, in closed
// form, so that pink noise is set to its level exactly.
double PinkPowerGain() {
  double power = PinkDirect * PinkDirect + PinkDelayed * PinkDelayed;
  for (std::size_t i = 0; i < PinkPoles.size(); ++i) {
    for (std::size_t j = 0; j < PinkPoles.size(); ++j) {
      power += PinkGains[i] * PinkGains[j] / (1.0 - PinkPoles[i] * PinkPoles[j]);
    }
    // The sections' first two terms meet the direct and the delayed input.
    power += 2.0 * PinkGains[i] * (PinkDirect + PinkPoles[i] * PinkDelayed);
  }
  return power;
}

// A band-limited step's correction at the discontinuity of a naive wave (polyBLEP): what keeps
// the square and the sawtooth from folding their harmonics back below half the rate.
double Blep(double phase, double increment) {
  if (phase < increment) {
    const double t = phase / increment;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - increment) {
    const double t = (phase - 1.0) / increment;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Fraction(double turns) { return turns - std::floor(turns); }

double Sin(double turns) { return std::sin(2.0 * std::numbers::pi * turns); }

// Whether a change of setting needs the old signal faded out first.
bool ShapeKept(const OutputChannel& playing, const OutputChannel& target) {
  return playing.On == target.On && playing.Wave == target.Wave;
}

}  // namespace

std::optional<OutputWave> ParseOutputWave(std::string_view text) {
  for (const auto& [name, wave] : WaveNames) {
    if (name == text) return wave;
  }
  return std::nullopt;
}

std::string_view OutputWaveName(OutputWave wave) {
  for (const auto& [name, named] : WaveNames) {
    if (named == wave) return name;
  }
  return {};
}

OutputSynth::OutputSynth(uint32_t sampleRate, const OutputSettings& settings)
    : rate_(sampleRate),
      playing_(settings),
      target_(settings),
      amplitudeA_(Amplitude(settings.A)),
      amplitudeB_(Amplitude(settings.B)),
      fadeFrames_(std::max<int64_t>(1, std::llround(FadeSeconds * sampleRate))) {}

void OutputSynth::Set(const OutputSettings& settings) {
  target_ = settings;
  amplitudeA_ = Amplitude(settings.A);
  amplitudeB_ = Amplitude(settings.B);
}

double OutputSynth::Amplitude(const OutputChannel& setting) {
  return std::pow(10.0, setting.LevelDbfs / 20.0);
}

void OutputSynth::Start() {
  if (running_) return;
  running_ = true;
  // A fresh start plays the new settings from the first frame, both channels in step.
  if (Silent()) {
    playing_ = target_;
    a_.Phase = a_.Phase2 = b_.Phase = b_.Phase2 = 0.0;
  }
}

void OutputSynth::Stop() { running_ = false; }

bool OutputSynth::Silent() const {
  return !running_ && a_.Gain == 0.0 && b_.Gain == 0.0 && a_.Left == 0 && b_.Left == 0;
}

double OutputSynth::Goal(const OutputChannel& target, double amplitude, bool shapeKept) const {
  if (!running_ || !shapeKept || !target.On || target.Wave == OutputWave::Silence) return 0.0;
  return amplitude;
}

void OutputSynth::Ramp(Channel& channel, double goal) const {
  if (goal != channel.Goal) {
    channel.Goal = goal;
    channel.Left = fadeFrames_;
    channel.Step = (goal - channel.Gain) / static_cast<double>(fadeFrames_);
  }
  if (channel.Left > 0) {
    channel.Gain = --channel.Left == 0 ? channel.Goal : channel.Gain + channel.Step;
  }
}

double OutputSynth::Pink(Channel& channel) {
  const double white = gauss_(random_);
  double pink = PinkDirect * white + channel.Pink[6];
  for (std::size_t i = 0; i < PinkPoles.size(); ++i) {
    channel.Pink[i] = PinkPoles[i] * channel.Pink[i] + PinkGains[i] * white;
    pink += channel.Pink[i];
  }
  channel.Pink[6] = PinkDelayed * white;
  static const double unitRms = SineRms / std::sqrt(PinkPowerGain());
  return unitRms * pink;
}

double OutputSynth::Wave(Channel& channel, const OutputChannel& setting, double phaseOffset) {
  const double nyquist = rate_ / 2.0;
  const auto tone = [&](double& phase, double hertz) {
    const double value = hertz < nyquist ? Sin(phase) : 0.0;
    phase = Fraction(phase + hertz / rate_);
    return value;
  };
  const double increment = std::clamp(setting.FrequencyHz / rate_, 0.0, 0.5);
  const double phase = Fraction(channel.Phase + phaseOffset);
  double value = 0.0;
  switch (setting.Wave) {
    case OutputWave::Sine:
      value = increment < 0.5 ? Sin(phase) : 0.0;
      break;
    case OutputWave::Square:
      // ±1 carries twice a sine's power.
      value = SineRms * ((phase < 0.5 ? 1.0 : -1.0) + Blep(phase, increment) -
                         Blep(Fraction(phase + 0.5), increment));
      break;
    case OutputWave::Triangle:
      // Its harmonics fall at 12 dB an octave: the naive wave folds back little.
      value = std::sqrt(1.5) * (1.0 - 4.0 * std::abs(Fraction(phase + 0.25) - 0.5));
      break;
    case OutputWave::Sawtooth: {
      const double shifted = Fraction(phase + 0.5);
      value = std::sqrt(1.5) * (2.0 * shifted - 1.0 - Blep(shifted, increment));
      break;
    }
    case OutputWave::WhiteNoise:
      value = SineRms * gauss_(random_);
      break;
    case OutputWave::PinkNoise:
      value = Pink(channel);
      break;
    case OutputWave::Smpte:
      // a (sin + sin / 4) has the RMS level a √(1/2 + 1/32).
      value = SineRms / std::sqrt(0.5 + 1.0 / 32.0) *
              (tone(channel.Phase, 60.0) + tone(channel.Phase2, 7000.0) / 4.0);
      return value;
    case OutputWave::Ccif:
      value = SineRms * (tone(channel.Phase, 19000.0) + tone(channel.Phase2, 20000.0));
      return value;
    case OutputWave::Silence:
      break;
  }
  channel.Phase = Fraction(channel.Phase + increment);
  return value;
}

void OutputSynth::Render(std::span<int16_t> frames) {
  for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
    // A change of frequency or level is taken at once; one of the signal's shape once the old
    // one has faded out. B's phase after A's counts as its shape: a jump in it would click.
    const bool keptA = ShapeKept(playing_.A, target_.A);
    const bool keptB = ShapeKept(playing_.B, target_.B) && playing_.PhaseDeg == target_.PhaseDeg;
    if (keptA) playing_.A = target_.A;
    if (keptB) playing_.B = target_.B;
    Ramp(a_, Goal(target_.A, amplitudeA_, keptA));
    Ramp(b_, Goal(target_.B, amplitudeB_, keptB));
    if (!keptA && a_.Gain == 0.0 && a_.Left == 0) playing_.A = target_.A;
    if (!keptB && b_.Gain == 0.0 && b_.Left == 0) {
      playing_.B = target_.B;
      playing_.PhaseDeg = target_.PhaseDeg;
    }
    const auto sample = [](double value) {
      return static_cast<int16_t>(std::clamp(std::lround(value * 32767.0), -32768L, 32767L));
    };
    const double a = Wave(a_, playing_.A, 0.0);
    const double b = Wave(b_, playing_.B, playing_.PhaseDeg / 360.0);
    frames[i] = sample(a_.Gain * a);
    frames[i + 1] = sample(b_.Gain * b);
  }
}

}  // namespace audio
