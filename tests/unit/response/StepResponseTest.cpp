// The response at a frequency: a tone fitted by least squares, the ratio of the two channels,
// the sweep's steps and its unwrapped phase.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "measure/ResponseCsv.h"
#include "measure/StepResponse.h"
#include "measure/ToneFit.h"
#include "tests/unit/response/SweepSignal.h"

namespace {

constexpr uint32_t Rate = 44100;

// The phase is that of a cosine at sample 0, in radians; cyclesPerSample is the frequency divided
// by the sample rate.
std::vector<double> Tone(std::size_t count, double cyclesPerSample, double amplitude,
                         double phase, double dc) {
  std::vector<double> samples(count);
  for (std::size_t n = 0; n < count; ++n) {
    samples[n] = dc + amplitude * std::cos(2 * std::numbers::pi * cyclesPerSample * double(n) + phase);
  }
  return samples;
}

// The samples hold nothing but the tone and its offset, so amplitude, phase and offset must come
// back to within rounding and the residual must vanish.
TEST(ToneFit, ReadsAToneExactlyWhateverPartOfAPeriodTheRunHolds) {
  // 2.37 periods, then many with a fraction over: no whole period is needed for the fit.
  for (const auto& [count, cycles] : {std::pair{1000, 0.00237}, {4096, 0.1234567}, {333, 0.41}}) {
    const std::vector<double> samples = Tone(std::size_t(count), cycles, 1234.5, 0.7, -56.0);
    const measure::ToneFit fit = measure::FitTone(samples, cycles);
    EXPECT_NEAR(fit.Amplitude(), 1234.5, 1e-7) << count;
    EXPECT_NEAR(std::arg(fit.Phasor), 0.7, 1e-9) << count;
    EXPECT_NEAR(fit.Dc, -56.0, 1e-7) << count;
    EXPECT_LT(fit.ResidualRms, 1e-8) << count;
    EXPECT_TRUE(fit.Detected());
  }
}

TEST(ToneFit, HarmonicsBelowHalfTheRateMakeTheDistortion) {
  const double cycles = 1000.0 / Rate;
  std::vector<double> samples = Tone(44100, cycles, 10000, 0, 0);
  const std::vector<double> third = Tone(44100, 3 * cycles, 100, 1.0, 0);
  // A third harmonic of amplitude 100 on a tone of 10000 makes a distortion of 1 %. Its own phase
  // must not matter.
  for (std::size_t n = 0; n < samples.size(); ++n) samples[n] += third[n];
  const measure::ToneFit fit = measure::FitTone(samples, cycles);
  ASSERT_TRUE(fit.HarmonicsRms);
  EXPECT_NEAR(*fit.HarmonicsRms / fit.Rms(), 0.01, 1e-9);
  // The residual is what the fitted tone and offset leave over. Here that is the harmonic alone,
  // so it gives the same 1 % as the harmonics' figure.
  EXPECT_NEAR(fit.ResidualRms / fit.Rms(), 0.01, 1e-9);

  // Above a quarter of the rate the second harmonic lies beyond half of it: no THD at all.
  EXPECT_FALSE(measure::FitTone(Tone(4410, 0.3, 10000, 0, 0), 0.3).HarmonicsRms);
}

TEST(ToneFit, AToneBuriedInNoiseIsReadAndNoiseAloneIsNot) {
  // The fixed seed gives the same random sequence on each run, so the test cannot pass one time
  // and fail the next.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 1000.0);
  const double cycles = 997.0 / Rate;
  // 40 dB below the noise, yet 44100 samples bring the fit's error to about 7 counts.
  std::vector<double> samples = Tone(44100, cycles, 100, 0.3, 0);
  for (double& x : samples) x += noise(random);
  const measure::ToneFit buried = measure::FitTone(samples, cycles);
  EXPECT_TRUE(buried.Detected());
  // The error is about 1000 * sqrt(2 / 44100) = 6.7 counts, so four of them allow some 27 counts
  // around 100.
  EXPECT_NEAR(buried.Amplitude(), 100, 4 * buried.AmplitudeError);

  for (double& x : samples) x = noise(random);
  EXPECT_FALSE(measure::FitTone(samples, cycles).Detected());
  // Silence has no amplitude and no residual either; a tone of zero against noise of zero must not
  // count as detected.
  const std::vector<double> silence(4096, 0.0);
  EXPECT_FALSE(measure::FitTone(silence, cycles).Detected());
}

// Each frame is A's sample, then B's. The values must fit 16 bits after rounding, and b must be at
// least as long as a, since a's length drives the loop.
std::vector<int16_t> Interleave(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<int16_t> frames;
  for (std::size_t n = 0; n < a.size(); ++n) {
    frames.push_back(int16_t(std::lround(a[n])));
    frames.push_back(int16_t(std::lround(b[n])));
  }
  return frames;
}

TEST(MeasureResponse, GainAndPhaseOfBOverAWithBsDistortion) {
  const double hz = 1000;
  const double cycles = hz / Rate;
  // B has half of A's amplitude and lags it by an eighth of a turn, which makes -6.02 dB and -45
  // degrees. The second harmonic, 80 on 8000, adds 1 % of distortion.
  std::vector<double> b = Tone(8820, cycles, 8000, -std::numbers::pi / 4, 0);
  const std::vector<double> h2 = Tone(8820, 2 * cycles, 80, 0, 0);
  for (std::size_t n = 0; n < b.size(); ++n) b[n] += h2[n];
  const measure::ResponsePoint point =
      measure::MeasureResponse(Interleave(Tone(8820, cycles, 16000, 0, 0), b), hz, Rate);
  // The figures are optional, and reading an empty one is undefined, so the test stops here if one
  // is missing.
  ASSERT_TRUE(point.GainDb && point.PhaseDeg && point.ThdB && point.ThdnB);
  EXPECT_NEAR(*point.GainDb, 20 * std::log10(0.5), 1e-3);
  EXPECT_NEAR(*point.PhaseDeg, -45, 0.01);
  EXPECT_NEAR(*point.ThdB, 0.01, 2e-4);
  EXPECT_NEAR(*point.ThdnB, 0.01, 3e-4);  // with the rounding's noise
}

TEST(MeasureResponse, FiguresThatCannotBeKnownAreEmpty) {
  const double cycles = 1000.0 / Rate;
  const std::vector<double> tone = Tone(4410, cycles, 16000, 0, 0);
  const std::vector<double> silence(4410, 0.0);
  struct Case {
    const char* what;
    std::vector<int16_t> frames;
    double hz;
    // gain stands for both the gain and the phase, which need both channels; distortion stands for
    // B's THD+N.
    bool gain, distortion;
  };
  // At Rate / 5000 Hz a period takes 5000 frames and the run holds only 4410. At half the rate a
  // tone has just two samples a period, too few to tell its amplitude from its phase.
  const Case cases[] = {
      {"B silent", Interleave(tone, silence), 1000, false, false},
      // B's figures stand on their own; only the ratio needs the reference.
      {"A silent", Interleave(silence, tone), 1000, false, true},
      {"less than a period", Interleave(tone, tone), Rate / 5000.0, false, false},
      {"at half the rate", Interleave(tone, tone), Rate / 2.0, false, false},
  };
  for (const Case& c : cases) {
    const measure::ResponsePoint point = measure::MeasureResponse(c.frames, c.hz, Rate);
    EXPECT_EQ(point.GainDb.has_value(), c.gain) << c.what;
    EXPECT_EQ(point.PhaseDeg.has_value(), c.gain) << c.what;
    EXPECT_EQ(point.ThdnB.has_value(), c.distortion) << c.what;
  }
  // 12 kHz at 44.1 kHz: its second harmonic lies beyond half the rate.
  const std::vector<double> high = Tone(4410, 12000.0 / Rate, 16000, 0, 0);
  const measure::ResponsePoint point =
      measure::MeasureResponse(Interleave(high, high), 12000, Rate);
  EXPECT_TRUE(point.GainDb && point.ThdnB);
  EXPECT_FALSE(point.ThdB);
}

TEST(MeasureResponse, AKnownFilterAcrossTheBand) {
  // Steps of 0.2 s from 20 Hz to 20 kHz, 10 a decade, through a 1 kHz low-pass of Q 0.707.
  const measure::SweepPlan plan{20, 20000, 10, 0.2};
  LowPass filter(1000, 0.707, Rate);
  const std::vector<int16_t> frames = SweepFramesThrough(plan, 16000, Rate, &filter);
  const std::vector<measure::ResponsePoint> points = measure::MeasureSweep(frames, plan, Rate);
  ASSERT_EQ(points.size(), 31u);
  for (const measure::ResponsePoint& point : points) {
    ASSERT_TRUE(point.GainDb && point.PhaseDeg) << point.FrequencyHz;
    if (point.FrequencyHz > 15000) continue;  // 70 dB down, B is a few counts there
    const std::complex<double> known = filter.Response(point.FrequencyHz);
    EXPECT_NEAR(*point.GainDb, GainDb(known), 0.1) << point.FrequencyHz;
    EXPECT_NEAR(*point.PhaseDeg, PhaseDeg(known), 1.0) << point.FrequencyHz;
  }
  // The filter's own −3 dB point, by halving the interval that holds it.
  double low = 100, high = 10000;
  // The middle is the geometric mean because the search runs on a logarithmic axis. low stays
  // where the gain is still less than 3 dB under that at 20 Hz, high where it is not. Sixty
  // halvings of two decades go below the precision of a double, so low and high end as good as
  // equal.
  for (int i = 0; i < 60; ++i) {
    const double middle = std::sqrt(low * high);
    (GainDb(filter.Response(middle)) > -3.0 + GainDb(filter.Response(20)) ? low : high) = middle;
  }
  const std::vector<double> drops = measure::GainDropFrequencies(points, 3.0);
  // This low-pass has no lower edge, so the gain crosses the 3 dB mark once.
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_NEAR(drops[0] / low, 1.0, 0.01);
}

TEST(GainDropFrequencies, BothEdgesOfABandAndNoneOfAFlatLine) {
  std::vector<measure::ResponsePoint> points;
  for (const auto& [hz, db] : {std::pair{100.0, -10.0}, {1000.0, 0.0}, {10000.0, -10.0}}) {
    points.push_back({hz, db, 0.0, std::nullopt, std::nullopt});
  }
  const std::vector<double> edges = measure::GainDropFrequencies(points, 3.0);
  ASSERT_EQ(edges.size(), 2u);
  // The gain is interpolated in dB over the logarithm of the frequency. Rising from -10 to 0 dB,
  // it meets -3 dB after 7/10 of the first decade, about 501 Hz; falling again, after 3/10 of the
  // second, about 1995 Hz.
  EXPECT_NEAR(edges[0], 100 * std::pow(10.0, 0.7), 1e-9);
  EXPECT_NEAR(edges[1], 1000 * std::pow(10.0, 0.3), 1e-9);
  points[0].GainDb = points[2].GainDb = 0.0;
  EXPECT_TRUE(measure::GainDropFrequencies(points, 3.0).empty());
}

TEST(SweepFrequencies, StepsOfATenthOfADecadeAndTheEndIncluded) {
  const std::vector<double> audio = measure::SweepFrequencies(20, 20000, 10);
  ASSERT_EQ(audio.size(), 31u);
  EXPECT_DOUBLE_EQ(audio.front(), 20);
  EXPECT_NEAR(audio.back(), 20000, 1e-9);
  EXPECT_NEAR(audio[10], 200, 1e-9);

  // The following step, 1584.9 Hz, would pass the end, and the end is not added as a step of its
  // own.
  EXPECT_EQ(measure::SweepFrequencies(1000, 1500, 10).size(), 2u);  // 1000 and 1258.9
  EXPECT_EQ(measure::SweepFrequencies(1000, 1000, 10).size(), 1u);
  EXPECT_TRUE(measure::SweepFrequencies(1000, 999, 10).empty());
  // A start of 0 Hz cannot begin a logarithmic sweep, since no ratio leads away from it.
  EXPECT_TRUE(measure::SweepFrequencies(0, 1000, 10).empty());
}

// Settled, Measured and End are frame positions, not lengths. A step of 0.3 s at 48000 Hz takes
// 14400 frames: the first 3600 let the tone settle, and measuring stops at 13500, 900 frames
// before the next step begins.
TEST(SweepStepFrames, StepsFollowWithoutAGapAndSettleForAQuarter) {
  const measure::SweepPlan plan{20, 20000, 10, 0.3};
  const measure::StepFrames first = measure::SweepStepFrames(plan, 0, 48000);
  EXPECT_EQ(first.Start, 0);
  EXPECT_EQ(first.Settled, 3600);
  EXPECT_EQ(first.Measured, 13500);
  EXPECT_EQ(first.End, 14400);
  EXPECT_EQ(measure::SweepStepFrames(plan, 1, 48000).Start, first.End);
}

TEST(MeasureSweep, AStepTheRecordingDoesNotHoldIsEmpty) {
  const measure::SweepPlan plan{1000, 10000, 1, 0.1};
  std::vector<int16_t> frames = SweepFramesThrough(plan, 10000, Rate, nullptr);
  frames.resize(frames.size() / 2);  // the first step only
  const std::vector<measure::ResponsePoint> points = measure::MeasureSweep(frames, plan, Rate);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_TRUE(points[0].GainDb);
  EXPECT_FALSE(points[1].GainDb || points[1].ThdnB);
  // A step without data keeps its place and its frequency, so the points still match the plan one
  // to one.
  EXPECT_DOUBLE_EQ(points[1].FrequencyHz, 10000);
}

TEST(SweepOnset, TheFirstFrameWhoseReferenceStandsAboveTheNoise) {
  const std::vector<int16_t> frames{3, 900, -4, 0, -9, 0, 200, 0};
  // The frames' A samples are 3, -4, -9 and 200. The magnitude counts, so -9 passes a threshold of
  // 8, and the answer is a frame number, not an index into the samples.
  EXPECT_EQ(measure::SweepOnset(frames, 8), 2);
  EXPECT_EQ(measure::SweepOnset(frames, 100), 3);
  // The sample must exceed the threshold: 200 does not pass 200, and the 900 in frame 0 belongs to
  // B.
  EXPECT_FALSE(measure::SweepOnset(frames, 200));  // B does not count
}

TEST(ResponseCsv, OneLineAStepInTheUsersDecimalsAndEmptyFieldsWhereNothingIsKnown) {
  const measure::ResponsePoint points[] = {
      {20, -0.0123, -1.5, 0.000123, 0.0005},
      {25.1189, std::nullopt, std::nullopt, std::nullopt, 0.5}};
  // THD and THD+N are held as ratios and written in percent, so 0.000123 becomes 0,0123. The
  // semicolon between fields keeps them apart from a decimal comma.
  EXPECT_EQ(measure::ResponseCsv(points, ','),
            "Frequency (Hz);Gain (dB);Phase (deg);THD (%);THD+N (%)\r\n"
            "20,00;-0,012;-1,50;0,0123;0,0500\r\n"
            "25,12;;;;50,0000\r\n");
}

TEST(RelativeTo, TheReferenceBetweenItsStepsIsTakenOff) {
  const measure::ResponsePoint reference[] = {{100, -1.0, 10.0, std::nullopt, std::nullopt},
                                              {1000, -3.0, 30.0, std::nullopt, std::nullopt}};
  const measure::ResponsePoint points[] = {{100, -1.5, 12.0, 0.01, 0.02},
                                           {std::sqrt(1e5), -2.5, 21.0, std::nullopt, std::nullopt},
                                           {2000, -9.0, 0.0, std::nullopt, std::nullopt}};
  const std::vector<measure::ResponsePoint> relative = measure::RelativeTo(points, reference);
  EXPECT_NEAR(*relative[0].GainDb, -0.5, 1e-12);
  EXPECT_NEAR(*relative[0].PhaseDeg, 2.0, 1e-12);
  // Only gain and phase are taken relative to the reference; the distortion passes through
  // unchanged.
  EXPECT_EQ(relative[0].ThdB, 0.01);
  EXPECT_NEAR(*relative[1].GainDb, -0.5, 1e-12);  // halfway in log f: -2 dB, 20 degrees
  EXPECT_NEAR(*relative[1].PhaseDeg, 1.0, 1e-12);
  EXPECT_FALSE(relative[2].GainDb || relative[2].PhaseDeg);  // beyond the reference
}

TEST(UnwrapPhases, APhaseRunsOnPastHalfATurn) {
  std::vector<measure::ResponsePoint> points(5);
  const std::optional<double> phases[] = {170, -170, std::nullopt, -10, 175};
  for (std::size_t i = 0; i < points.size(); ++i) points[i].PhaseDeg = phases[i];
  // Each phase is moved by whole turns to within 180 degrees of the last known one: -170 after 170
  // becomes 190, and -10 becomes 350, compared with 190 across the gap. 175 lies 175 below 350, so
  // it stays.
  measure::UnwrapPhases(points);
  EXPECT_DOUBLE_EQ(*points[0].PhaseDeg, 170);
  EXPECT_DOUBLE_EQ(*points[1].PhaseDeg, 190);
  EXPECT_FALSE(points[2].PhaseDeg);
  EXPECT_DOUBLE_EQ(*points[3].PhaseDeg, 350);
  EXPECT_DOUBLE_EQ(*points[4].PhaseDeg, 175);
}

}  // namespace
