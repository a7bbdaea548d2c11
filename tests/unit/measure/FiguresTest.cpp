// The analyser's frequency and distortion figures at the edges where a figure is easily wrong:
// near the Nyquist frequency, at the noise floor of 16 bits, with no fundamental at all.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "measure/Analyser.h"
#include "tests/unit/measure/TestFrames.h"

namespace {

using Wave = std::function<double(int64_t frame)>;

// Channel A of `buffers` consecutive buffers, rounded to 16 bits, through one analyser.
measure::AnalyserResult Analyse(const Wave& wave, uint32_t rate,
                                measure::AnalyserChoices choices = {}, int buffers = 1) {
  measure::Analyser analyser;
  analyser.SetChoices(choices);
  const measure::PanelSnapshot panel;
  measure::AnalyserResult result;
  for (int buffer = 0; buffer < buffers; ++buffer) {
    TestFrames frames;
    for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
      const double value = std::round(wave(int64_t{buffer} * audio::FramesPerBuffer + frame));
      frames.Set(measure::Channel::A, frame,
                 static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0)));
    }
    result = analyser.Analyse(frames.Frames(), measure::AnalysisResult{}, panel,
                              measure::Calibration{}, rate);
  }
  return result;
}

Wave Sine(double amplitude, double cyclesPerFrame, double phase = 0.7) {
  return [=](int64_t frame) {
    return amplitude * std::sin(2 * std::numbers::pi * cyclesPerFrame * double(frame) + phase);
  };
}

// The frequency of a 16-bit sine from 0.01 to 0.495 x the rate at each of the four rates:
// within a millionth below 0.1 x the rate, a hundred-thousandth up to 0.45 x, and 0.05 bin
// above, where the spectral peak gives it.
TEST(FrequencyFigure, ErrorTableAcrossTheBandAtEveryRate) {
  const double shares[] = {0.01,   0.0123, 0.03,  0.0571, 0.0999, 0.1,  0.1234, 0.2,   0.25,
                           0.3001, 0.3333, 0.4,   0.4001, 0.43,   0.45, 0.4573, 0.47,  0.4801,
                           0.49,   0.4937, 0.495};
  for (uint32_t rate : {44100u, 16000u, 6000u, 2000u}) {
    for (double share : shares) {
      const measure::AnalyserResult result = Analyse(Sine(20000, share), rate);
      const double hertz = share * rate;
      ASSERT_TRUE(result.A.FrequencyHz) << share << " at " << rate;
      const double error = std::abs(*result.A.FrequencyHz - hertz);
      if (share < 0.1) {
        EXPECT_LE(error / hertz, 1e-6) << share << " at " << rate;
      } else if (share <= 0.45) {
        EXPECT_LE(error / hertz, 1e-5) << share << " at " << rate;
      } else {
        EXPECT_LE(error / (static_cast<double>(rate) / measure::ShortestTransform), 0.05)
            << share << " at " << rate;
      }
    }
  }
}

// Tones a few bins up, whose lobe reaches the DC's: their crossings give the frequency, and
// where a buffer holds too few of them, nothing does; never the spectrum's rough guess.
TEST(FrequencyFigure, TonesNearTheDcReadTheirCrossingsOrNothing) {
  for (double hertz : {15.0, 20.0, 30.0, 60.0, 80.0}) {
    for (double phase : {0.0, 1.0, 2.5, 4.0}) {
      const measure::AnalyserResult result = Analyse(Sine(20000, hertz / 44100, phase), 44100);
      if (!result.A.FrequencyHz) continue;
      EXPECT_NEAR(*result.A.FrequencyHz, hertz, hertz * 1e-4) << hertz << " Hz, phase " << phase;
    }
    const measure::AnalyserChoices longer{measure::SpectrumWindow::Hann, 1, true, 65536};
    const measure::AnalyserResult result = Analyse(Sine(20000, hertz / 44100), 44100, longer, 16);
    ASSERT_TRUE(result.A.FrequencyHz) << hertz;
    EXPECT_NEAR(*result.A.FrequencyHz, hertz, hertz * 1e-6) << hertz;
  }
}

// A clean full-scale 16-bit tone reads its quantisation's SINAD, some 98 dB, wherever it lies
// between two bins.
TEST(DistortionFigures, FullScaleSixteenBitToneAtAnyBinOffset) {
  for (double offset : {0.0, 0.25, 0.5}) {
    const double bins = 92.0 + offset;  // 990.5 Hz and about
    const measure::AnalyserResult result =
        Analyse(Sine(32767, bins / measure::ShortestTransform), 44100);
    ASSERT_TRUE(result.A.Harmonics) << offset;
    const measure::Distortion& d = *result.A.Harmonics;
    ASSERT_TRUE(d.SinadDb && d.Thdn && d.Thd) << offset;
    EXPECT_GE(*d.SinadDb, 97.0) << offset;
    EXPECT_LE(*d.SinadDb, 100.0) << offset;
    EXPECT_NEAR(measure::LevelDb(d.FundamentalPower), measure::LevelDb(32767.0 * 32767.0 / 2),
                0.001)
        << offset;
  }
}

// The method's own floor, on a sine that is not rounded to 16 bits: far below any converter's.
TEST(DistortionFigures, MethodFloorOfAnUnquantisedSine) {
  for (double offset : {0.0, 0.1, 0.25, 0.37, 0.5}) {
    const double bins = 92.0 + offset;
    std::vector<double> samples(measure::ShortestTransform);
    for (std::size_t n = 0; n < samples.size(); ++n) {
      samples[n] = Sine(30000, bins / measure::ShortestTransform)(static_cast<int64_t>(n));
    }
    measure::SpectrumTransform transform;
    transform.Transform(samples, measure::SpectrumWindow::BlackmanHarris);
    measure::PowerSpectrum power;
    transform.Power(true, power);
    const std::vector<double> gains =
        measure::BandGains(measure::Bandwidth::Full, measure::Weighting::None, 44100, 4096);
    measure::FigureGap gap = measure::FigureGap::NoSignal;
    const std::optional<measure::Distortion> d =
        measure::MeasureDistortion({power, 4096, 44100, gains}, bins * 44100 / 4096, gap);
    ASSERT_TRUE(d && d->Thdn) << offset;
    EXPECT_LT(measure::RatioDb(*d->Thdn), -140.0) << offset;
    EXPECT_EQ(gap, measure::FigureGap::None);
  }
}

// Where there is nothing to measure the figures are empty, never 0, and say why.
TEST(DistortionFigures, EmptyWithTheReasonWhereThereIsNothingToMeasure) {
  // 12 kHz at 44.1 kHz: its second harmonic lies above the Nyquist frequency.
  const measure::AnalyserResult high = Analyse(Sine(20000, 12000.0 / 44100), 44100);
  ASSERT_TRUE(high.A.FrequencyHz);
  EXPECT_NEAR(*high.A.FrequencyHz, 12000, 1e-3);
  ASSERT_TRUE(high.A.Harmonics);
  EXPECT_FALSE(high.A.Harmonics->Thd);
  EXPECT_FALSE(high.A.Harmonics->Thdn);
  EXPECT_FALSE(high.A.Harmonics->SinadDb);
  for (const auto& harmonic : high.A.Harmonics->Harmonic) EXPECT_FALSE(harmonic);
  EXPECT_EQ(high.A.Gap, measure::FigureGap::NoHarmonic);

  // Single-bit dither: noise, no tone.
  std::mt19937 random(7);
  const Wave dither = [&](int64_t) { return (random() & 1) != 0 ? 1.0 : -1.0; };
  const measure::AnalyserResult noise = Analyse(dither, 44100);
  EXPECT_FALSE(noise.A.FrequencyHz);
  EXPECT_FALSE(noise.A.Harmonics);
  EXPECT_EQ(noise.A.Gap, measure::FigureGap::NoClearTone);

  const measure::AnalyserResult silence = Analyse([](int64_t) { return 0.0; }, 44100);
  EXPECT_FALSE(silence.A.FrequencyHz);
  EXPECT_FALSE(silence.A.Harmonics);
  EXPECT_EQ(silence.A.Gap, measure::FigureGap::NoSignal);
}

// Two tones of about one level: neither is a fundamental. One 30 dB below the other: every
// figure refers to the stronger, the weaker is noise to it.
TEST(DistortionFigures, TwoTonesCompete) {
  const auto pair = [](double second) {
    return [=](int64_t frame) {
      return Sine(10000, 60.0 / 44100)(frame) + Sine(second, 7000.0 / 44100, 0.2)(frame);
    };
  };
  const measure::AnalyserChoices longer{measure::SpectrumWindow::Hann, 1, true, 16384};
  const measure::AnalyserResult even = Analyse(pair(9000), 44100, longer, 4);
  EXPECT_FALSE(even.A.FrequencyHz);
  EXPECT_EQ(even.A.Gap, measure::FigureGap::NoClearTone);

  const measure::AnalyserResult clear = Analyse(pair(10000 / 31.6), 44100, longer, 4);
  ASSERT_TRUE(clear.A.FrequencyHz);
  // The weaker tone's ripple moves each crossing a little: a part in 10^5.
  EXPECT_NEAR(*clear.A.FrequencyHz, 60.0, 1e-3);
  ASSERT_TRUE(clear.A.Harmonics && clear.A.Harmonics->Thdn);
  EXPECT_EQ(clear.A.Harmonics->FundamentalHz, *clear.A.FrequencyHz);
  EXPECT_NEAR(measure::RatioDb(*clear.A.Harmonics->Thdn), -30.0, 0.05);
}

// 50 Hz at 44.1 kHz lies 4.6 bins up in one buffer, too few for its harmonics; 74 bins up in
// 65536 frames, where a 1 % third harmonic reads 1 %.
TEST(DistortionFigures, LongerTransformReachesMainsFrequencies) {
  const Wave mains = [](int64_t frame) {
    return Sine(20000, 50.0 / 44100)(frame) + Sine(200, 150.0 / 44100, 1.1)(frame);
  };
  const measure::AnalyserResult one = Analyse(mains, 44100);
  ASSERT_TRUE(one.A.FrequencyHz);
  EXPECT_EQ(one.A.Gap, measure::FigureGap::BelowBinLimit);
  EXPECT_FALSE(one.A.Harmonics);

  const measure::AnalyserChoices longest{measure::SpectrumWindow::Hann, 1, true, 65536};
  const measure::AnalyserResult filling = Analyse(mains, 44100, longest, 15);
  EXPECT_EQ(filling.A.Gap, measure::FigureGap::FramesComing);
  EXPECT_FALSE(filling.A.FrequencyHz);
  EXPECT_TRUE(filling.A.Spectrum.empty());

  const measure::AnalyserResult full = Analyse(mains, 44100, longest, 16);
  ASSERT_TRUE(full.A.Harmonics && full.A.Harmonics->Thd);
  EXPECT_NEAR(*full.A.FrequencyHz, 50.0, 1e-5);
  EXPECT_NEAR(100 * *full.A.Harmonics->Thd, 1.00, 0.01);
  EXPECT_NEAR(measure::RatioDb(*full.A.Harmonics->Harmonic[1]), -40.0, 0.05);
  EXPECT_EQ(full.A.Spectrum.size(), static_cast<std::size_t>(measure::BinsOf(65536)));
}

// The band and the weighting: hum at 10 Hz lies outside 20 Hz-20 kHz (in 65536 frames, whose
// bins are narrow enough to tell), and the A-weighting takes 3 kHz noise up by its 1.2 dB.
TEST(DistortionFigures, BandAndWeightingChooseWhatCountsAsNoise) {
  const auto with = [](double hertz) {
    return [=](int64_t frame) {
      return Sine(20000, 1000.0 / 44100)(frame) + Sine(20, hertz / 44100, 0.4)(frame);
    };
  };
  measure::AnalyserChoices audio;
  audio.Points = 65536;
  measure::AnalyserChoices full = audio;
  full.Band = measure::Bandwidth::Full;
  const double inBand = measure::RatioDb(*Analyse(with(10), 44100, full, 16).A.Harmonics->Thdn);
  const double outOfBand = measure::RatioDb(*Analyse(with(10), 44100, audio, 16).A.Harmonics->Thdn);
  EXPECT_NEAR(inBand, -60.0, 0.1);
  EXPECT_LT(outOfBand, -90.0);

  measure::AnalyserChoices weighted;
  weighted.Weight = measure::Weighting::A;
  const double flat = measure::RatioDb(*Analyse(with(3000), 44100).A.Harmonics->Thdn);
  const double a = measure::RatioDb(*Analyse(with(3000), 44100, weighted).A.Harmonics->Thdn);
  EXPECT_NEAR(flat, -60.0, 0.05);
  EXPECT_NEAR(a - flat, 1.20, 0.05);
}

}  // namespace
