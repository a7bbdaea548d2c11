#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "measure/Analyser.h"
#include "measure/SignalFrequency.h"
#include <vector>
#include "measure/SignalLevels.h"
#include "measure/FrequencyLevelsCsv.h"
#include "tests/unit/measure/TestFrames.h"

namespace {

using Wave = std::function<double(double seconds)>;

// Channel A of a buffer from a wave sampled at rate, rounded to 16 bits and clipped as a card's
// converter would.
TestFrames Sampled(const Wave& wave, uint32_t rate,
                   measure::Channel channel = measure::Channel::A) {
  TestFrames frames;
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    const double value = std::round(wave(static_cast<double>(frame) / rate));
    frames.Set(channel, frame, static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0)));
  }
  return frames;
}

// The wave captures its parameters by value, so it stays valid after this call returns. The
// default phase of 0.3 rad keeps frame 0 off the sine's own zero crossing.
Wave SineWave(double amplitude, double hertz, double phase = 0.3) {
  return [=](double t) { return amplitude * std::sin(2 * std::numbers::pi * hertz * t + phase); };
}

const measure::ReadoutUnit Counts;

TEST(SignalLevels, FullScaleSineReadsItsTrueRmsAndCrest) {
  const TestFrames frames = Sampled(SineWave(32767, 1000), 44100);
  const measure::SignalLevels levels =
      measure::MeasureLevels(frames.Frames(), measure::Channel::A, Counts);
  EXPECT_NEAR(levels.Rms, 32767 / std::numbers::sqrt2, 32767 / std::numbers::sqrt2 * 0.001);
  EXPECT_NEAR(levels.AcRms, levels.Rms, 1.0);
  EXPECT_NEAR(levels.MeanRectified, 32767 * 2 / std::numbers::pi, 32767 * 0.002);
  EXPECT_NEAR(*levels.Crest, std::numbers::sqrt2, 0.002);
  EXPECT_NEAR(*levels.PeakDbfs, 0.0, 0.001);
}

// What a lab instrument reads of signals with nothing to guess about.
TEST(SignalLevels, DcSilenceSquareAndClippedSignals) {
  const measure::SignalLevels dc = measure::MeasureLevels(
      TestFrames().Fill(measure::Channel::A, -1200).Frames(), measure::Channel::A, Counts);
  EXPECT_DOUBLE_EQ(dc.Dc, -1200);
  EXPECT_DOUBLE_EQ(dc.Rms, 1200);
  EXPECT_DOUBLE_EQ(dc.AcRms, 0);
  EXPECT_DOUBLE_EQ(dc.PeakToPeak, 0);
  EXPECT_DOUBLE_EQ(*dc.Crest, 1);

  const measure::SignalLevels silent =
      measure::MeasureLevels(TestFrames().Frames(), measure::Channel::A, Counts);
  EXPECT_DOUBLE_EQ(silent.Rms, 0);
  EXPECT_FALSE(silent.Crest);
  EXPECT_FALSE(silent.RmsDb);
  EXPECT_FALSE(silent.PeakDbfs);

  // 4096 frames hold 32 whole periods of 128: the square's mean is exactly 0.
  const measure::SignalLevels square = measure::MeasureLevels(
      Sampled([](double t) { return std::fmod(t * 44100, 128.0) < 64 ? 10000 : -10000; }, 44100)
          .Frames(),
      measure::Channel::A, Counts);
  EXPECT_DOUBLE_EQ(square.Dc, 0);
  EXPECT_DOUBLE_EQ(square.Rms, 10000);
  EXPECT_DOUBLE_EQ(square.MeanRectified, 10000);
  EXPECT_DOUBLE_EQ(*square.Crest, 1);
  EXPECT_DOUBLE_EQ(square.PeakToPeak, 20000);

  const measure::SignalLevels clipped = measure::MeasureLevels(
      Sampled(SineWave(60000, 1000), 44100).Frames(), measure::Channel::A, Counts);
  EXPECT_DOUBLE_EQ(clipped.Max, 32767);
  EXPECT_DOUBLE_EQ(clipped.Min, -32768);
  EXPECT_DOUBLE_EQ(*clipped.PeakDbfs, 0);
  EXPECT_LT(*clipped.Crest, 1.3);  // flattened: a sine's is 1.414
}

TEST(SignalLevels, CalibratedUnitSubtractsTheOffsetThenScales) {
  const measure::ReadoutUnit volts{100, 0.001, true};
  const measure::SignalLevels levels = measure::MeasureLevels(
      TestFrames().Fill(measure::Channel::B, 1100).Frames(), measure::Channel::B, volts);
  EXPECT_DOUBLE_EQ(levels.Dc, 1.0);
  EXPECT_DOUBLE_EQ(levels.Max, 1.0);
  EXPECT_DOUBLE_EQ(*levels.RmsDb, 0.0);
  EXPECT_NEAR(*levels.PeakDbfs, 20 * std::log10(1100 / 32768.0), 1e-12);  // raw counts
}

// The crossings' frequency of the samples, with their own mean and span.
std::optional<double> Crossings(const std::vector<double>& samples, uint32_t rate,
                                double approximateHz) {
  double sum = 0.0;
  for (double sample : samples) sum += sample;
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  return measure::CrossingFitFrequency(samples, rate, approximateHz, sum / double(samples.size()),
                                       *high - *low);
}

// One channel of a buffer as the analyser reads it, in counts.
std::vector<double> SamplesOf(const TestFrames& frames,
                              measure::Channel channel = measure::Channel::A) {
  std::vector<double> samples;
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    samples.push_back(measure::Sample(frames.Frames(), frame, channel));
  }
  return samples;
}

TEST(SignalFrequency, NoSignalBelowTwoCrossings) {
  EXPECT_FALSE(Crossings(SamplesOf(TestFrames()), 44100, 1000));
  EXPECT_FALSE(Crossings(SamplesOf(TestFrames().Fill(measure::Channel::A, 700)), 44100, 1000));
  // One step up: a single crossing.
  TestFrames step;
  for (int32_t frame = 2000; frame < audio::FramesPerBuffer; ++frame) {
    step.Set(measure::Channel::A, frame, 5000);
  }
  EXPECT_FALSE(Crossings(SamplesOf(step), 44100, 20));
}

TEST(SignalFrequency, NoiseOnTheEdgesCountsNoExtraPeriods) {
  // A slow square whose edges ring: each rise passes the mean three times.
  TestFrames frames;
  for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
    const int32_t phase = frame % 400;
    int16_t value = phase < 200 ? 8000 : -8000;
    if (phase == 0) value = 300;
    if (phase == 1) value = -300;
    frames.Set(measure::Channel::A, frame, value);
  }
  EXPECT_NEAR(*Crossings(SamplesOf(frames), 40000, 100.2), 100.0, 1e-9);
}

// The search looks at the samples 64 at a time: rises on either side of a block's edge, armed in
// the block before, and a last part block count as any others.
TEST(SignalFrequency, RisesAtTheEdgesOfTheSearchsBlocks) {
  for (const int32_t shift : {0, 1, 31, 63}) {
    for (const std::size_t length : {std::size_t{4096}, std::size_t{4096 - 17}, std::size_t{130}}) {
      // A square of 64 samples a period, rising at frames shift, shift + 64, ...
      std::vector<double> samples(length);
      for (std::size_t frame = 0; frame < length; ++frame) {
        samples[frame] = (int64_t(frame) - shift + 64) % 64 < 32 ? 1000 : -1000;
      }
      const std::optional<double> hertz = Crossings(samples, 64000, 1000.3);
      ASSERT_TRUE(hertz) << shift << " " << length;
      EXPECT_NEAR(*hertz, 1000.0, 1e-9) << shift << " " << length;
    }
  }
}

measure::AnalysisResult RawPass() { return {}; }

// The analyser over one wave on channel A, both channels on.
measure::AnalyserResult Analyse(const Wave& wave, uint32_t rate, measure::SpectrumWindow window) {
  measure::Analyser analyser;
  analyser.SetChoices({window, 1});
  measure::PanelSnapshot panel;
  return analyser.Analyse(Sampled(wave, rate).Frames(), RawPass(), panel, measure::Calibration{},
                          rate);
}

TEST(Distortion, PureSixteenBitSineAndAOnePercentThirdHarmonic) {
  const measure::AnalyserResult pure =
      Analyse(SineWave(32000, 1000), 44100, measure::SpectrumWindow::Hann);
  ASSERT_TRUE(pure.A.Harmonics);
  EXPECT_NEAR(pure.A.Harmonics->FundamentalHz, 1000, 1e-3);
  EXPECT_EQ(pure.A.Harmonics->FundamentalHz, *pure.A.FrequencyHz);
  // Its level is the sine's RMS level (in counts here), whatever the window spreads it over.
  EXPECT_NEAR(measure::LevelDb(pure.A.Harmonics->FundamentalPower),
              measure::LevelDb(32000.0 * 32000.0 / 2), 0.01);
  EXPECT_LT(measure::RatioDb(*pure.A.Harmonics->Thd), -100);
  EXPECT_LT(measure::RatioDb(*pure.A.Harmonics->Thdn), -95);
  EXPECT_GT(*pure.A.Harmonics->SinadDb, 95);

  for (uint32_t rate : {44100u, 2000u}) {
    const double f0 = rate == 44100 ? 1000 : 50;
    const Wave third = [&](double t) {
      return SineWave(20000, f0)(t) + SineWave(200, 3 * f0, 1.1)(t);
    };
    const measure::AnalyserResult distorted = Analyse(third, rate, measure::SpectrumWindow::Hann);
    ASSERT_TRUE(distorted.A.Harmonics);
    const measure::Distortion& d = *distorted.A.Harmonics;
    EXPECT_NEAR(100 * *d.Thd, 1.00, 0.005) << rate;
    EXPECT_NEAR(100 * *d.Thdn, 1.00, 0.005) << rate;
    EXPECT_NEAR(measure::RatioDb(*d.Harmonic[1]), -40.0, 0.01) << rate;
    EXPECT_LT(measure::RatioDb(*d.Harmonic[0]), -90.0) << rate;
  }
}

TEST(Distortion, NoneWithoutASignalOrWithAFundamentalInTheDc) {
  for (const double level : {0.0, 3000.0}) {
    const measure::AnalyserResult flat =
        Analyse([=](double) { return level; }, 44100, measure::SpectrumWindow::Hann);
    EXPECT_FALSE(flat.A.Harmonics);
    EXPECT_FALSE(flat.A.FrequencyHz);
    EXPECT_EQ(flat.A.Gap, measure::FigureGap::NoSignal);
  }
  // 50 Hz at 44100 Hz lies 4.6 bins up: its frequency, but no harmonic can be told apart.
  const Wave square = [](double t) { return std::fmod(t * 50, 1.0) < 0.5 ? 10000 : -10000; };
  const measure::AnalyserResult mains = Analyse(square, 44100, measure::SpectrumWindow::Hann);
  EXPECT_NEAR(*mains.A.FrequencyHz, 50.0, 0.02);
  EXPECT_FALSE(mains.A.Harmonics);
  EXPECT_EQ(mains.A.Gap, measure::FigureGap::BelowBinLimit);
}

double PeakLevelDb(const measure::PowerSpectrum& spectrum) {
  return measure::LevelDb(*std::max_element(spectrum.begin(), spectrum.end()));
}

TEST(Spectrum, FlatTopReadsASineBetweenBinsAtItsRmsLevel) {
  const double offBinHertz = 93.45 * 44100.0 / 4096;
  const double rmsDb = 20 * std::log10(10000 / std::numbers::sqrt2);
  const measure::AnalyserResult flat =
      Analyse(SineWave(10000, offBinHertz), 44100, measure::SpectrumWindow::FlatTop);
  EXPECT_NEAR(PeakLevelDb(flat.A.Spectrum), rmsDb, 0.05);
  // Hann loses up to 1.4 dB there; in the middle of a bin it reads true as well.
  const measure::AnalyserResult offBin =
      Analyse(SineWave(10000, offBinHertz), 44100, measure::SpectrumWindow::Hann);
  EXPECT_LT(PeakLevelDb(offBin.A.Spectrum), rmsDb - 0.5);
  const measure::AnalyserResult onBin =
      Analyse(SineWave(10000, 100 * 44100.0 / 4096), 44100, measure::SpectrumWindow::Hann);
  EXPECT_NEAR(PeakLevelDb(onBin.A.Spectrum), rmsDb, 0.01);
  // The DC is read at its level too, in bin 0.
  const measure::AnalyserResult dc =
      Analyse([](double) { return 1000; }, 44100, measure::SpectrumWindow::Hann);
  EXPECT_NEAR(measure::LevelDb(dc.A.Spectrum[0]), 60.0, 0.001);
  EXPECT_LT(measure::LevelDb(dc.A.Spectrum[3]), -60.0);
}

TEST(Spectrum, AverageOverBuffersRestartsWithANewRate) {
  measure::Analyser analyser;
  analyser.SetChoices({measure::SpectrumWindow::Hann, 4});
  const measure::PanelSnapshot panel;
  const TestFrames loud = Sampled(SineWave(20000, 1000), 44100);
  const TestFrames quiet = Sampled(SineWave(10000, 1000), 44100);
  const auto peak = [&](const TestFrames& frames, uint32_t rate) {
    return analyser.Analyse(frames.Frames(), RawPass(), panel, measure::Calibration{}, rate)
        .A.Spectrum[93];
  };
  const double loudPower = peak(loud, 44100);
  const double quietPower =
      measure::Analyser()
          .Analyse(quiet.Frames(), RawPass(), panel, measure::Calibration{}, 44100)
          .A.Spectrum[93];
  // The mean of the two until there are four.
  EXPECT_NEAR(peak(quiet, 44100), (loudPower + quietPower) / 2, loudPower * 1e-5);
  EXPECT_NEAR(peak(quiet, 16000), quietPower, loudPower * 1e-5);
}

// An average of one is the latest buffer's spectrum to the last bit, also after a buffer 70 dB
// stronger in the bins where the latest is weak.
TEST(Spectrum, AverageOfOneIsTheLatestBufferAlone) {
  const measure::PanelSnapshot panel;
  const TestFrames loud = Sampled(SineWave(30000, 5000), 44100);
  const TestFrames quiet = Sampled(SineWave(10, 1000), 44100);
  measure::Analyser pair;
  pair.Analyse(loud.Frames(), RawPass(), panel, measure::Calibration{}, 44100);
  const measure::PowerSpectrum after =
      pair.Analyse(quiet.Frames(), RawPass(), panel, measure::Calibration{}, 44100).A.Spectrum;
  const measure::PowerSpectrum alone =
      measure::Analyser()
          .Analyse(quiet.Frames(), RawPass(), panel, measure::Calibration{}, 44100)
          .A.Spectrum;
  ASSERT_EQ(after.size(), alone.size());
  for (std::size_t k = 0; k < after.size(); ++k) ASSERT_EQ(after[k], alone[k]) << k;
}

// The offline figures skip the shown spectrum: they must read the very digits the window does.
TEST(Analyser, FiguresWithoutTheShownSpectrumAreTheSameToTheLastBit) {
  const TestFrames frames = Sampled(
      [](double t) { return SineWave(12000, 997)(t) + SineWave(60, 2991)(t) + 300; }, 48000);
  const measure::PanelSnapshot panel;
  measure::Analyser shown;
  shown.SetChoices({measure::SpectrumWindow::FlatTop, 3});
  measure::Analyser figures;
  figures.SetChoices({measure::SpectrumWindow::FlatTop, 3, false});
  for (int buffer = 0; buffer < 2; ++buffer) {
    const measure::AnalyserChannel& a =
        shown.Analyse(frames.Frames(), RawPass(), panel, measure::Calibration{}, 48000).A;
    const measure::AnalyserChannel& b =
        figures.Analyse(frames.Frames(), RawPass(), panel, measure::Calibration{}, 48000).A;
    EXPECT_EQ(a.Levels.Rms, b.Levels.Rms);
    EXPECT_EQ(a.Levels.Dc, b.Levels.Dc);
    EXPECT_EQ(a.FrequencyHz, b.FrequencyHz);
    ASSERT_TRUE(a.Harmonics && b.Harmonics);
    EXPECT_EQ(a.Harmonics->FundamentalHz, b.Harmonics->FundamentalHz);
    EXPECT_EQ(a.Harmonics->Thd, b.Harmonics->Thd);
    EXPECT_EQ(a.Harmonics->Thdn, b.Harmonics->Thdn);
    EXPECT_EQ(a.Harmonics->SinadDb, b.Harmonics->SinadDb);
    EXPECT_EQ(a.Harmonics->Harmonic, b.Harmonics->Harmonic);
    EXPECT_GT(a.Spectrum[83], 0.0);
    EXPECT_TRUE(b.Spectrum.empty()) << "the spectrum was worked out all the same";
  }
}

TEST(Analyser, ChannelSwitchedOffIsOffAndInTheCsvAnEmptyField) {
  measure::Analyser analyser;
  measure::PanelSnapshot panel;
  panel.B.SwitchDown = false;
  const measure::AnalyserResult& result =
      analyser.Analyse(Sampled(SineWave(1000, 1000), 44100).Frames(), RawPass(), panel,
                       measure::Calibration{}, 44100);
  EXPECT_TRUE(result.A.On);
  EXPECT_FALSE(result.B.On);

  const std::string csv = measure::FrequencyLevelsCsv(result, ',');
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "Frequency (Hz);A (dB);B (dB)\r\n");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + measure::BinsOf(4096));
  // Bin 1 of 10.767 Hz, a level with a decimal comma, and B empty.
  const std::size_t second = csv.find('\n') + 1;
  const std::string line = csv.substr(second, csv.find('\n', second) - second);
  EXPECT_EQ(line.substr(0, 6), "0,000;");
  EXPECT_EQ(line.back(), '\r');
  EXPECT_EQ(line[line.size() - 2], ';');
}

TEST(Analyser, CalibratedPassGivesVolts) {
  measure::Calibration calibration;
  for (int range = 1; range <= 4; ++range) calibration.RangeTable[range] = {2.0, 2.0};
  calibration.ZeroLeft = 100;
  measure::PanelSnapshot panel;
  measure::AnalysisResult pass;
  pass.Mode = measure::SetUpMode(panel, calibration);
  measure::Analyser analyser;
  const measure::AnalyserResult& result = analyser.Analyse(
      TestFrames().Fill(measure::Channel::A, 16100).Frames(), pass, panel, calibration, 44100);
  EXPECT_TRUE(result.Calibrated);
  EXPECT_DOUBLE_EQ(result.A.Levels.Dc, 16000 * 2.0 * calibration.VoltsPerCount);
}

}  // namespace
