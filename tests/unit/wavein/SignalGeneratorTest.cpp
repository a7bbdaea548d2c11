/*
 * Checks the samples that the signal generator writes, two interleaved channels of 16 bits, and
 * the parsing of waveform names. A table gives the expected value of single samples, including
 * clamping, rounding and inputs that are not a number. Longer runs are filled in uneven pieces and
 * compared with one whole fill, and with a formula that works out each frame on its own. Together
 * they hold the generator to one rule: a frame's value depends on its index from the start, not on
 * how the calls to Fill divide the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/wavein/generator/SignalGenerator.h"

using namespace wavein;
namespace {

struct ValueCase {
  const char* what;
  ChannelSignal signal;
  uint32_t rate;
  uint64_t frame;
  int16_t expected;
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// At 8000 Hz a 1000 Hz period is 8 frames, so frame 2 is a quarter period.
const ValueCase ValueCases[] = {
    {"sine starts at zero", {Waveform::Sine, 1000, 8000, 0}, 8000, 0, 0},
    {"sine, eighth period", {Waveform::Sine, 1000, 8000, 0}, 8000, 1, 5657},
    {"sine peak", {Waveform::Sine, 1000, 8000, 0}, 8000, 2, 8000},
    {"sine half period", {Waveform::Sine, 1000, 8000, 0}, 8000, 4, 0},
    {"sine trough", {Waveform::Sine, 1000, 8000, 0}, 8000, 6, -8000},
    {"sine with offset", {Waveform::Sine, 1000, 8000, -300}, 8000, 2, 7700},
    {"square first half", {Waveform::Square, 1000, 4000, 100}, 8000, 0, 4100},
    {"square end of first half", {Waveform::Square, 1000, 4000, 100}, 8000, 3, 4100},
    {"square second half", {Waveform::Square, 1000, 4000, 100}, 8000, 4, -3900},
    {"square next period", {Waveform::Square, 1000, 4000, 100}, 8000, 8, 4100},
    {"square 50 Hz, last frame up", {Waveform::Square, 50, 4000, 0}, 44100, 440, 4000},
    {"square 50 Hz, half period", {Waveform::Square, 50, 4000, 0}, 44100, 441, -4000},
    {"square 50 Hz, last frame down", {Waveform::Square, 50, 4000, 0}, 44100, 881, -4000},
    {"square 50 Hz, period boundary", {Waveform::Square, 50, 4000, 0}, 44100, 882, 4000},
    // 735 * (60 / 44100.0) falls just short of 1: a phase made that way would still be down.
    {"square 60 Hz, period boundary", {Waveform::Square, 60, 4000, 0}, 44100, 735, 4000},
    {"triangle rising", {Waveform::Triangle, 1000, 1000, 0}, 8000, 1, 500},
    {"triangle peak", {Waveform::Triangle, 1000, 1000, 0}, 8000, 2, 1000},
    {"triangle falling", {Waveform::Triangle, 1000, 1000, 0}, 8000, 3, 500},
    {"triangle zero", {Waveform::Triangle, 1000, 1000, 0}, 8000, 4, 0},
    {"triangle trough", {Waveform::Triangle, 1000, 1000, 0}, 8000, 6, -1000},
    {"triangle rising to zero", {Waveform::Triangle, 1000, 1000, 0}, 8000, 7, -500},
    {"sawtooth starts at zero", {Waveform::Sawtooth, 1000, 1000, 0}, 8000, 0, 0},
    {"sawtooth rising", {Waveform::Sawtooth, 1000, 1000, 0}, 8000, 3, 750},
    {"sawtooth drops at half period", {Waveform::Sawtooth, 1000, 1000, 0}, 8000, 4, -1000},
    {"sawtooth rising again", {Waveform::Sawtooth, 1000, 1000, 0}, 8000, 6, -500},
    {"dc ignores amplitude", {Waveform::Dc, 1000, 9999, -1234}, 8000, 5, -1234},
    {"clamped at the top", {Waveform::Sine, 1000, 40000, 0}, 8000, 2, 32767},
    {"clamped at the bottom", {Waveform::Sine, 1000, 40000, 0}, 8000, 6, -32768},
    {"huge offset clamped", {Waveform::Dc, 0, 0, 1e9}, 8000, 0, 32767},
    {"rounded up from a half", {Waveform::Dc, 0, 0, 2.5}, 8000, 0, 3},
    {"rounded down from a half", {Waveform::Dc, 0, 0, -2.5}, 8000, 0, -3},
    {"rounded to nearest", {Waveform::Dc, 0, 0, 2.49}, 8000, 0, 2},
    {"offset not a number", {Waveform::Dc, 0, 0, NaN}, 8000, 0, 0},
    {"frequency not a number", {Waveform::Sine, NaN, 8000, 0}, 8000, 3, 0},
};

TEST(SignalGenerator, ValuesAtKnownFramesOnEitherChannel) {
  const ChannelSignal silence{Waveform::Dc, 0, 0, 0};
  for (const ValueCase& c : ValueCases) {
    for (int channel = 0; channel < 2; ++channel) {
      SCOPED_TRACE(testing::Message() << c.what << ", channel " << (channel == 0 ? "A" : "B"));
      GeneratorConfig config{channel == 0 ? c.signal : silence, channel == 0 ? silence : c.signal};
      SignalGenerator generator(config, c.rate);
      std::vector<int16_t> frames(2 * (c.frame + 1));
      generator.Fill(frames.data(), c.frame + 1);
      EXPECT_EQ(frames[2 * c.frame + channel], c.expected);
      // The index of the other, silent channel: for frame 2, a signal on A is at sample 4 and this
      // is 5; for one on B, 5 and 4.
      EXPECT_EQ(frames[2 * c.frame + 1 - channel], 0);
    }
  }
}

TEST(SignalGenerator, SplitFillsGiveTheSameFramesAsOne) {
  // Frequencies that share no period with the rate, so any lost or repeated frame shows.
  const GeneratorConfig config{{Waveform::Sine, 997, 12000, 0},
                               {Waveform::Triangle, 61.3, 3000, -50}};
  constexpr size_t Frames = 5000;
  std::vector<int16_t> whole(2 * Frames);
  SignalGenerator(config, 44100).Fill(whole.data(), Frames);

  SignalGenerator pieces(config, 44100);
  std::vector<int16_t> split(2 * Frames);
  size_t done = 0;
  // The pieces add up to the whole, 1 + 1234 + 0 + 3765 = 5000; the empty one must not move the
  // position.
  for (size_t count : {size_t{1}, size_t{1234}, size_t{0}, Frames - 1235}) {
    pieces.Fill(split.data() + 2 * done, count);
    done += count;
  }
  EXPECT_EQ(split, whole);
}

// The sample of a frame worked out on its own, as the generator always has: the phase from the
// product of frame and frequency, left over from whole periods by fmod.
int16_t FormulaSample(const ChannelSignal& signal, double rate, uint64_t frame) {
  // Multiplying before dividing keeps whole periods exact: frame 735 at 60 Hz gives 44100, whose
  // remainder at that rate is 0.
  double phase = std::fmod(static_cast<double>(frame) * signal.Frequency, rate) / rate;
  // fmod keeps the sign of its first argument, so a negative frequency gives a phase below 0:
  // -0.25 becomes 0.75.
  if (phase < 0) phase += 1;
  const double value = SignalValue(signal, phase);
  // Tested first because clamp lets a NaN through and lround has no defined result for it.
  if (std::isnan(value)) return 0;
  // Clamped before the cast, so that 40000 becomes 32767 instead of wrapping. lround takes halves
  // away from zero, 2.5 to 3 and -2.5 to -3.
  return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

// Long runs in uneven pieces, every wave, frequencies that share no period with the rate, above
// the rate, negative and not whole, and ones so high that frame times frequency leaves the
// whole numbers within the run.
TEST(SignalGenerator, EveryFrameIsTheOneTheFormulaGives) {
  const Waveform waves[] = {Waveform::Sine, Waveform::Square, Waveform::Triangle,
                            Waveform::Sawtooth, Waveform::Dc};
  // 4503599627370496 is 2^52, so by frame 3 the product passes 2^53, beyond which a double no
  // longer holds every whole number.
  const double frequencies[] = {1000, 997, 50, 22050, 44101, 250000, -1000, -61, 0, -0.0, 61.3,
                                0.5, 4503599627370496.0, 3e15 + 1};
  const uint32_t rates[] = {44100, 2000, 96000};
  for (const uint32_t rate : rates) {
    for (const Waveform wave : waves) {
      for (const double hertz : frequencies) {
        SCOPED_TRACE(testing::Message() << "wave " << int(wave) << ", " << hertz << " Hz at "
                                        << rate << " Hz");
        const ChannelSignal a{wave, hertz, 12000.5, -7};
        const ChannelSignal b{wave, -hertz * 3, 40000, 100.25};
        SignalGenerator generator({a, b}, rate);
        const size_t frames = 2 * size_t{rate} + 17;
        std::vector<int16_t> made(2 * frames);
        // Piece sizes go 1, 8, 57, 400, 2801, 3212 and so on, between 1 and 4099; a piece is never
        // 0, so each pass moves done forward.
        for (size_t done = 0, piece = 1; done < frames; piece = piece * 7 % 4099 + 1) {
          const size_t count = std::min(piece, frames - done);
          generator.Fill(made.data() + 2 * done, count);
          done += count;
        }
        // Counted rather than checked one by one, so that a broken wave gives one failure and not
        // one for each of thousands of frames.
        size_t wrong = 0;
        for (uint64_t frame = 0; frame < frames; ++frame) {
          wrong += made[2 * frame] != FormulaSample(a, rate, frame);
          wrong += made[2 * frame + 1] != FormulaSample(b, rate, frame);
        }
        EXPECT_EQ(wrong, 0u);
      }
    }
  }
}

TEST(SignalGenerator, DefaultConfigIsASineOnAAndASquareOnB) {
  SignalGenerator generator(GeneratorConfig{}, 44100);
  // 441 * 50 / 44100 = 0.5, the first frame of a 50 Hz square's lower half, so 442 frames just
  // reach it.
  std::vector<int16_t> frames(2 * 442);
  generator.Fill(frames.data(), 442);
  EXPECT_EQ(frames[0], 0);
  EXPECT_EQ(frames[2 * 11], 8000) << "about a quarter of a 1000 Hz period";
  EXPECT_EQ(frames[1], 4000);
  EXPECT_EQ(frames[2 * 441 + 1], -4000);
}

TEST(ParseWaveform, NamesInAnyCaseAndNothingElse) {
  // The whole text must be a name: a trailing space, a plural or a shortened form is refused, not
  // trimmed or completed.
  const std::pair<const char*, std::optional<Waveform>> cases[] = {
      {"sine", Waveform::Sine},
      {"SQUARE", Waveform::Square},
      {"Triangle", Waveform::Triangle},
      {"sawTooth", Waveform::Sawtooth},
      {"dc", Waveform::Dc},
      {"DC", Waveform::Dc},
      {"", std::nullopt},
      {"sin", std::nullopt},
      {"sine ", std::nullopt},
      {"sines", std::nullopt},
      {"saw", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseWaveform(text), expected) << '"' << text << '"';
  }
}

}  // namespace
