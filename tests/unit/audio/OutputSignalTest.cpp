// The output generator: every wave at its level, the channels' phase, and changes that neither
// break the phase nor click.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "audio/OutputSignal.h"
#include "measure/ToneFit.h"

namespace {

using audio::OutputSettings;
using audio::OutputSynth;
using audio::OutputWave;

constexpr uint32_t Rate = 44100;
// 44100 · 0.01 frames. Tests leave out this many after Start where they measure the steady signal.
constexpr int64_t Fade = 441;  // 10 ms

// Successive calls continue one stream, so a call whose result is dropped still moves the synth
// on.
std::vector<int16_t> Render(OutputSynth& synth, int64_t frames) {
  std::vector<int16_t> samples(std::size_t(2 * frames));
  synth.Render(samples);
  return samples;
}

// The offset counts frames, not samples: channel 1 from frame 441 starts at index 2 · 441 + 1 =
// 883.
std::vector<double> Channel(const std::vector<int16_t>& frames, int channel, std::size_t from = 0) {
  std::vector<double> samples;
  for (std::size_t i = 2 * from + std::size_t(channel); i < frames.size(); i += 2) {
    samples.push_back(frames[i]);
  }
  return samples;
}

// The samples must not be empty: the mean would be 0 / 0, which is NaN.
double Rms(const std::vector<double>& samples) {
  double sum = 0;
  for (double x : samples) sum += x * x;
  return std::sqrt(sum / double(samples.size()));
}

OutputSettings Both(OutputWave wave, double hertz, double dbfs) {
  OutputSettings settings;
  settings.A = settings.B = {true, wave, hertz, dbfs};
  return settings;
}

TEST(OutputSynth, EveryWaveCarriesThePowerOfASineAtItsLevel) {
  // −20 dB is a factor of 0.1, so the sine's RMS is 32767 · 0.7071 · 0.1, about 2317. The other
  // waves are held to the same figure, whatever their peaks.
  const double sineRms = 32767 * std::numbers::sqrt2 / 2 * 0.1;  // −20 dBFS
  for (OutputWave wave : {OutputWave::Sine, OutputWave::Square, OutputWave::Triangle,
                          OutputWave::Sawtooth, OutputWave::WhiteNoise, OutputWave::PinkNoise,
                          OutputWave::Smpte, OutputWave::Ccif}) {
    // Low enough that what the band limit takes off the square and the sawtooth is small.
    OutputSynth synth(Rate, Both(wave, 100, -20));
    synth.Start();
    const std::vector<int16_t> frames = Render(synth, Rate);
    const bool noise = wave == OutputWave::WhiteNoise || wave == OutputWave::PinkNoise;
    for (int channel = 0; channel < 2; ++channel) {
      // Noise gets the wider tolerance because the RMS of one second of random samples scatters.
      EXPECT_NEAR(Rms(Channel(frames, channel, Fade)) / sineRms, 1.0, noise ? 0.03 : 0.005)
          << audio::OutputWaveName(wave) << " " << channel;
    }
  }
  OutputSynth silent(Rate, Both(OutputWave::Silence, 1000, 0));
  silent.Start();
  EXPECT_EQ(Rms(Channel(Render(silent, 4410), 0)), 0.0);
}

TEST(OutputSynth, StartsAtASafeLevelAndClipsRatherThanWraps) {
  EXPECT_EQ(audio::OutputChannel{}.LevelDbfs, -30.0);
  // A triangle at 0 dBFS peaks at 1.22 of full scale.
  OutputSynth synth(Rate, Both(OutputWave::Triangle, 100, 0));
  synth.Start();
  const std::vector<double> a = Channel(Render(synth, 4410), 0, Fade);
  const auto [low, high] = std::minmax_element(a.begin(), a.end());
  EXPECT_EQ(*high, 32767);
  EXPECT_EQ(*low, -32768);
  // The unclipped triangle moves about 364 a frame (4 · 1.22 · 32767 · 100 / 44100), while a
  // wrapped sample would jump by nearly 65536. The limit of 4000 lies clearly between them.
  for (std::size_t i = 1; i < a.size(); ++i) ASSERT_LT(std::abs(a[i] - a[i - 1]), 4000) << i;
}

TEST(OutputSynth, BFollowsAAtThePhaseSetAndTheFrequencySet) {
  OutputSettings settings = Both(OutputWave::Sine, 997, -6);
  settings.PhaseDeg = 90;
  OutputSynth synth(Rate, settings);
  synth.Start();
  const std::vector<int16_t> frames = Render(synth, 8820);
  const double cycles = 997.0 / Rate;
  const measure::ToneFit a = measure::FitTone(Channel(frames, 0, Fade), cycles);
  const measure::ToneFit b = measure::FitTone(Channel(frames, 1, Fade), cycles);
  // Both fits cover the same frames, so the phase common to both channels cancels in the quotient
  // and only B's lead over A remains.
  EXPECT_NEAR(std::arg(b.Phasor / a.Phasor) * 180 / std::numbers::pi, 90, 0.01);
  EXPECT_NEAR(a.Amplitude() / 32767, std::pow(10, -6 / 20.0), 1e-4);
  // Rounding to whole steps alone leaves an RMS of about 0.29, that is 1/√12.
  EXPECT_LT(a.ResidualRms, 0.5);  // nothing but the rounding
}

TEST(OutputSynth, FadesInAtStartAndOutAtStop) {
  OutputSynth synth(Rate, Both(OutputWave::Square, 1000, -6));
  EXPECT_TRUE(synth.Silent());
  EXPECT_EQ(Rms(Channel(Render(synth, 1000), 0)), 0.0);  // nothing before Start
  synth.Start();
  const std::vector<double> start = Channel(Render(synth, 2 * Fade), 0);
  // The envelope rises along the fade: its first twentieth is small, past the fade it is whole.
  const auto peak = [](const std::vector<double>& x, std::size_t from, std::size_t to) {
    double most = 0;
    for (std::size_t i = from; i < to; ++i) most = std::max(most, std::abs(x[i]));
    return most;
  };
  const double full = peak(start, Fade, 2 * Fade);
  // A twentieth of the fade is 22 frames, where a linear rise has reached about 0.05; the limit
  // leaves a little room.
  EXPECT_LT(peak(start, 0, Fade / 20), 0.06 * full);
  // A square's peak equals its RMS, hence the sine's factor √2/2: about 11612 at −6 dBFS. It is
  // only a lower bound, since a band-limited square overshoots.
  EXPECT_GT(full, 0.99 * 32767 * std::pow(10, -6 / 20.0) * std::numbers::sqrt2 / 2);
  synth.Stop();
  // Stop only begins the fade; the synth turns silent once the fade has been rendered.
  EXPECT_FALSE(synth.Silent());
  const std::vector<double> stop = Channel(Render(synth, 2 * Fade), 0);
  EXPECT_TRUE(synth.Silent());
  EXPECT_GT(peak(stop, 0, 10), 0.9 * full);
  EXPECT_EQ(peak(stop, Fade, 2 * Fade), 0.0);
}

TEST(OutputSynth, AFrequencyChangeKeepsThePhaseAndAWaveChangeFadesThrough) {
  OutputSynth synth(Rate, Both(OutputWave::Sine, 1000, 0));
  synth.Start();
  // Drops the fade-in, so the frames kept start at full level.
  Render(synth, Fade);
  std::vector<int16_t> frames = Render(synth, 1000);
  synth.Set(Both(OutputWave::Sine, 1500, 0));
  const std::vector<int16_t> after = Render(synth, 1000);
  // Joined into one run so that the step across the frequency change is checked like the others.
  frames.insert(frames.end(), after.begin(), after.end());
  const std::vector<double> a = Channel(frames, 0);
  // A sine's steepest step at 1500 Hz: 2π · 1500 / 44100 of its amplitude. A jump of phase
  // would be far more.
  const double steepest = 2 * std::numbers::pi * 1500 / Rate * 32767;
  // The limit is about 7003, plus 2 for the rounding of the two samples.
  for (std::size_t i = 1; i < a.size(); ++i) ASSERT_LT(std::abs(a[i] - a[i - 1]), steepest + 2);
  EXPECT_NEAR(measure::FitTone(Channel(after, 0), 1500.0 / Rate).Amplitude(), 32767, 2);

  synth.Set(Both(OutputWave::Square, 1500, 0));
  // Three fades long: the sine goes out in the first, the square comes in during the second, and
  // the third is steady enough to measure.
  const std::vector<double> change = Channel(Render(synth, 3 * Fade), 0);
  double dip = 1e9;
  for (std::size_t i = Fade - 30; i < Fade + 30; ++i) dip = std::min(dip, std::abs(change[i]));
  EXPECT_LT(dip, 400);  // down to nothing between the two waves
  EXPECT_EQ(synth.Settings().A.Wave, OutputWave::Square);
  // The band-limited square at 1500 Hz: a few per cent below the ideal one's level.
  EXPECT_NEAR(Rms(std::vector(change.begin() + 2 * Fade, change.end())) / (32767 * 0.7071), 0.97,
              0.02);
}

TEST(OutputSynth, TheTwoTonePairsAndTonesBeyondHalfTheRate) {
  // The frequency is given as 0 because the pair brings its own tones, 60 and 7000 Hz.
  OutputSynth smpte(Rate, Both(OutputWave::Smpte, 0, -10));
  smpte.Start();
  const std::vector<double> a = Channel(Render(smpte, Rate / 2), 0, Fade);
  const double low = measure::FitTone(a, 60.0 / Rate).Amplitude();
  const double high = measure::FitTone(a, 7000.0 / Rate).Amplitude();
  EXPECT_NEAR(low / high, 4.0, 1e-3);

  OutputSynth ccif(Rate, Both(OutputWave::Ccif, 0, -10));
  ccif.Start();
  const std::vector<double> c = Channel(Render(ccif, Rate / 2), 0, Fade);
  EXPECT_NEAR(measure::FitTone(c, 19000.0 / Rate).Amplitude() /
                  measure::FitTone(c, 20000.0 / Rate).Amplitude(),
              1.0, 1e-3);
  // At 32 kHz both tones of the pair lie beyond half the rate: nothing is played.
  OutputSynth folded(32000, Both(OutputWave::Ccif, 0, -10));
  folded.Start();
  EXPECT_EQ(Rms(Channel(Render(folded, 3200), 0)), 0.0);
}

TEST(OutputSynth, PinkNoiseFallsThreeDecibelsAnOctave) {
  OutputSynth synth(Rate, Both(OutputWave::PinkNoise, 0, -10));
  synth.Start();
  Render(synth, Rate);  // past the filter's settling
  // The power density near 200 Hz and near 3200 Hz, four octaves apart: 12 dB.
  const auto density = [&](const std::vector<double>& x, double hertz) {
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
      sum += x[n] * std::polar(1.0, -2 * std::numbers::pi * hertz * double(n) / Rate);
    }
    return std::norm(sum);
  };
  double ratio = 0, low = 0, high = 0;
  // A single estimate of noise power scatters about as widely as its mean. Averaging 40 · 8 = 320
  // brings that to roughly 6 per cent, or a quarter of a decibel, well inside the tolerance.
  for (int segment = 0; segment < 40; ++segment) {
    const std::vector<double> x = Channel(Render(synth, 4096), 0);
    for (int k = 0; k < 8; ++k) {
      // 10.77 Hz is 44100 / 4096, the spacing at which neighbouring estimates are nearly
      // independent.
      low += density(x, 200 + 10.77 * k);
      // Steps 16 times as wide keep each frequency four octaves above its partner: 210.77 Hz goes
      // with 3372.32 Hz.
      high += density(x, 3200 + 10.77 * 16 * k);
    }
  }
  ratio = 10 * std::log10(low / high);
  EXPECT_NEAR(ratio, 12.0, 1.0);
}

TEST(OutputWaveNames, EachNameReadsBackItsWave) {
  for (OutputWave wave : {OutputWave::Sine, OutputWave::Square, OutputWave::Triangle,
                          OutputWave::Sawtooth, OutputWave::WhiteNoise, OutputWave::PinkNoise,
                          OutputWave::Smpte, OutputWave::Ccif, OutputWave::Silence}) {
    EXPECT_EQ(audio::ParseOutputWave(audio::OutputWaveName(wave)), wave);
  }
  // The capitalised spelling is refused and not matched to the nearest wave.
  EXPECT_FALSE(audio::ParseOutputWave("Sine"));
}

}  // namespace
