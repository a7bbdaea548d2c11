#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string_view>

// The signal generator on the sound card's output: what each channel plays, and the synthesis
// that renders it gaplessly into the frames of a playback stream.
namespace audio {

enum class OutputWave {
  Sine,
  Square,
  Triangle,
  Sawtooth,
  WhiteNoise,
  PinkNoise,
  Smpte,  // 60 Hz and 7 kHz, 4 : 1 in amplitude, for intermodulation
  Ccif,   // 19 kHz and 20 kHz, 1 : 1
  Silence,
};

// "sine", "square", "triangle", "sawtooth", "white", "pink", "smpte", "ccif", "silence".
std::optional<OutputWave> ParseOutputWave(std::string_view text);
std::string_view OutputWaveName(OutputWave wave);

// Where the generator starts, so that nothing is blown on the first press.
inline constexpr double SafeLevelDbfs = -30.0;

struct OutputChannel {
  bool On = true;
  OutputWave Wave = OutputWave::Sine;
  double FrequencyHz = 1000.0;  // for the periodic waves
  // The RMS level re a full-scale sine's (0 dBFS is a sine whose peaks reach full scale), so
  // that every wave at the same setting carries the same power: for the square, triangle and
  // sawtooth the power of the ideal wave, less what the band limit takes off above half the
  // rate. A wave whose peaks would pass full scale at that level is clipped there.
  double LevelDbfs = SafeLevelDbfs;
  bool operator==(const OutputChannel&) const = default;
};

struct OutputSettings {
  OutputChannel A;
  OutputChannel B;
  double PhaseDeg = 0.0;  // of B's periodic wave after A's, when both play the same frequency
  bool operator==(const OutputSettings&) const = default;
};

// The gain ramps take this long: at start and stop, at each change of level, and around a
// change of wave, channel or phase, so that nothing clicks.
inline constexpr double FadeSeconds = 0.010;

// Renders the generator's frames. Frequencies change at once and without a break in the phase;
// level changes ramp over FadeSeconds; a change of wave, of a channel's switch or of the phase
// fades the old signal out and the new one in. Noise is from a fixed seed, so that a test sees
// the same frames every run. Renders nothing but silence until Start, and after Stop once it
// has faded out.
class OutputSynth {
 public:
  OutputSynth(uint32_t sampleRate, const OutputSettings& settings);

  void Set(const OutputSettings& settings);
  const OutputSettings& Settings() const { return target_; }
  void Start();
  void Stop();
  // Stopped and faded out: what follows is silence.
  bool Silent() const;

  // Interleaved 16-bit frames, A then B.
  void Render(std::span<int16_t> frames);

 private:
  struct Channel {
    double Phase = 0.0;   // in turns: of the periodic wave, or of the pair's first tone
    double Phase2 = 0.0;  // of the pair's second tone
    double Gain = 0.0;    // the ramp's present amplitude
    double Step = 0.0;    // what the ramp adds a frame
    int64_t Left = 0;     // frames until the ramp reaches its goal
    double Goal = 0.0;
    double Pink[7] = {};
  };

  // The amplitude of a setting's level, worked out when it is set rather than for every frame.
  static double Amplitude(const OutputChannel& setting);
  // The amplitude a channel ramps to now: its level's, or zero to fade out first.
  double Goal(const OutputChannel& target, double amplitude, bool shapeKept) const;
  void Ramp(Channel& channel, double goal) const;
  // One sample of the wave at unit RMS re a full-scale sine, its phases moved on a frame.
  double Wave(Channel& channel, const OutputChannel& setting, double phaseOffset);
  double Pink(Channel& channel);

  double rate_;
  OutputSettings playing_;  // what is rendered: the target once a fade-out has reached zero
  OutputSettings target_;
  double amplitudeA_;  // of the target's levels
  double amplitudeB_;
  bool running_ = false;
  int64_t fadeFrames_;
  Channel a_;
  Channel b_;
  std::mt19937 random_{20250101};
  std::normal_distribution<double> gauss_{0.0, 1.0};
};

}  // namespace audio
