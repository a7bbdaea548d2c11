#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/wavein/Resampler.h"
#include "tests/unit/alsa/SineFit.h"

using namespace wavein;
namespace {

constexpr double Amplitude = 10000;

std::vector<int16_t> Convert(uint32_t inRate, uint32_t outRate, const std::vector<int16_t>& in) {
  Resampler resampler(inRate, outRate, 2);
  std::vector<int16_t> out;
  resampler.Process(in.data(), in.size() / 2, out);
  return out;
}

struct Conversion {
  uint32_t inRate;
  uint32_t outRate;
  double passFrequency;  // well inside the band kept
  double stopFrequency;  // past the new Nyquist frequency, where it must not fold back from
};

// The program's four time bases from the rates that cards have, by integer and rational
// factors both, and the two ways between the common card rates.
const Conversion Conversions[] = {
    {44100, 2000, 50, 3000},    {48000, 2000, 50, 3000},     {96000, 2000, 50, 1100},
    {44100, 6000, 50, 4000},    {48000, 6000, 300, 3300},    {44100, 16000, 1000, 9000},
    {48000, 16000, 1000, 8500}, {48000, 44100, 1000, 23000}, {44100, 48000, 1000, 0},
    {8000, 44100, 1000, 0},
};

TEST(Resampler, KeepsThePassbandAndStopsWhatWouldAlias) {
  for (const Conversion& c : Conversions) {
    SCOPED_TRACE(testing::Message() << c.inRate << " -> " << c.outRate);
    const auto out = Convert(c.inRate, c.outRate,
                             TwoSines(c.passFrequency, c.stopFrequency, Amplitude, c.inRate,
                                      c.inRate));  // a second

    EXPECT_NEAR(static_cast<double>(out.size() / 2), c.outRate, 1.0) << "the rate asked for";
    const size_t settled = c.outRate / 10;  // past the filter's start from silence
    const double pass = SineAmplitude(out, 2, 0, settled, c.passFrequency, c.outRate);
    EXPECT_NEAR(pass / Amplitude, 1.0, 0.01);
    EXPECT_NEAR(RmsPeak(out, 2, 0, settled) / Amplitude, pass / Amplitude, 0.01)
        << "nothing but the tone: no alias, no image";
    EXPECT_LT(RmsPeak(out, 2, 1, settled) / Amplitude, 0.01) << "at least 40 dB down";
  }
}

TEST(Resampler, StopsEverythingBetweenTheNewNyquistAndTheOld) {
  // From 2000 Hz output, 1000 Hz up to the 22050 Hz of the card all folds into the display.
  for (const double frequency : {1000.0, 1500.0, 2000.0, 3000.0, 7919.0, 21000.0}) {
    SCOPED_TRACE(frequency);
    const auto out = Convert(44100, 2000, TwoSines(frequency, frequency, Amplitude, 44100, 44100));
    EXPECT_LT(RmsPeak(out, 2, 0, 200) / Amplitude, 0.01);
  }
}

TEST(Resampler, ConvertsAStreamInPiecesAsInOne) {
  const auto in = TwoSines(50, 700, Amplitude, 44100, 30000);
  const auto whole = Convert(44100, 2000, in);

  Resampler resampler(44100, 2000, 2);
  std::vector<int16_t> pieces;
  size_t frame = 0;
  for (const size_t size : {1, 4096, 17, 441, 0, 3000, 10000, 12445}) {
    resampler.Process(in.data() + 2 * frame, size, pieces);
    frame += size;
  }
  ASSERT_EQ(frame, 30000u);
  EXPECT_EQ(pieces, whole);
}

TEST(Resampler, KeepsTheChannelsApart) {
  std::vector<int16_t> in = TwoSines(50, 50, Amplitude, 48000, 48000);
  for (size_t i = 1; i < in.size(); i += 2) in[i] = 0;
  const auto out = Convert(48000, 2000, in);
  EXPECT_GT(RmsPeak(out, 2, 0, 0), Amplitude / 2);
  EXPECT_EQ(RmsPeak(out, 2, 1, 0), 0.0) << "the silent channel stays silent";
}

TEST(Resampler, SaturatesTheOvershootOfAFullScaleStep) {
  // The filter rings past a full-scale edge; wrapping around would turn that into a spike of
  // the other sign.
  std::vector<int16_t> in(2 * 44100);
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i / 2 / 2205) % 2 == 0 ? 32767 : -32768;
  const auto out = Convert(44100, 2000, in);
  const auto [low, high] = std::minmax_element(out.begin() + 200, out.end());
  EXPECT_EQ(*high, 32767);
  EXPECT_EQ(*low, -32768);
  for (size_t i = 200; i + 2 < out.size(); i += 2) {
    ASSERT_LT(std::abs(out[i + 2] - out[i]), 40000) << "a jump from one rail to the other at " << i;
  }
}

}  // namespace
