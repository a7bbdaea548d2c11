/*
 * Runs SearchTrigger on synthetic buffers and checks where it says the trace starts. A table of
 * named signals covers the edges of the search one at a time; random noise is then compared with a
 * plain loop that applies the same rule frame by frame. Both set the level through TriggerOn,
 * which turns it into a slider position. The last test disables the sources and expects no search
 * at all.
 */
#include "measure/TriggerSearch.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/unit/measure/TestFrames.h"

namespace {

constexpr uint16_t MaxLevel = 16000;
constexpr int32_t Level1000 = MaxLevel - 1000;  // slider position of the level 1000

// Enables both source buttons and presses those asked for. The slider counts downwards from full
// scale: level = maximum - position, so position 15000 stands for level 1000 and position 0 for
// the maximum itself.
measure::PanelSnapshot TriggerOn(bool onA, bool onB, int32_t position = Level1000) {
  measure::PanelSnapshot panel;
  panel.A.TriggerEnabled = panel.B.TriggerEnabled = true;
  panel.A.TriggerDown = onA;
  panel.B.TriggerDown = onB;
  panel.A.TrigLevelPosition = panel.B.TrigLevelPosition = position;
  return panel;
}

struct TriggerCase {
  const char* name;
  std::function<void(TestFrames&)> signal;
  measure::PanelSnapshot panel;
  // One more than the frame on which the signal has risen, so a pulse beginning at frame 100 gives
  // 101; 0 means that no crossing was found.
  uint16_t expectedStart;
  // Full scale from which the level is counted. With 40000 and position 0 the level lies above
  // every 16-bit sample; cut to 16 bits it would be -25536, and the jump from -32768 to 32767
  // would wrongly trigger.
  uint16_t maxLevel = MaxLevel;
};

TEST(TriggerSearch, FindsTheFirstRisingCrossingInsideTheSearchRange) {
  using enum measure::Channel;
  const TriggerCase cases[] = {
      {"on A", [](TestFrames& b) { b.Pulses(A, {100, 200}); }, TriggerOn(true, false), 101},
      {"on B", [](TestFrames& b) { b.Pulses(B, {100}).Pulses(A, {50}); }, TriggerOn(false, true),
       101},
      {"between frames 0 and 1", [](TestFrames& b) { b.Pulses(A, {1}); }, TriggerOn(true, false),
       2},
      {"crossing on frame 0 is not seen", [](TestFrames& b) { b.Pulses(A, {0}); },
       TriggerOn(true, false), 0},
      {"last frame that counts", [](TestFrames& b) { b.Pulses(A, {3582}); },
       TriggerOn(true, false), 3583},
      {"one frame too late", [](TestFrames& b) { b.Pulses(A, {3583}); }, TriggerOn(true, false),
       0},
      {"never crossed", [](TestFrames& b) { b.Fill(A, 999); }, TriggerOn(true, false), 0},
      {"flat run at the level", [](TestFrames& b) { b.Fill(A, 1000); }, TriggerOn(true, false),
       0},
      {"rise from a run at the level", [](TestFrames& b) { b.Fill(A, 1000).Set(A, 300, 1001); },
       TriggerOn(true, false), 301},
      {"rise onto the level", [](TestFrames& b) { b.Pulses(A, {300}, 1000); },
       TriggerOn(true, false), 301},
      {"falling edge only", [](TestFrames& b) { b.Pulses(A, {0}, 2000, 300); },
       TriggerOn(true, false), 0},
      {"level from the slider",
       [](TestFrames& b) { b.Pulses(A, {50}, 1500).Pulses(A, {200}, 2500); },
       TriggerOn(true, false, MaxLevel - 2000), 201},
      {"level above full scale",
       [](TestFrames& b) { b.Fill(A, -32768).Pulses(A, {100}, 32767); },
       TriggerOn(true, false, 0), 0, 40000},
      {"source on but trigger button up", [](TestFrames& b) { b.Pulses(A, {100}); },
       TriggerOn(false, false), 0},
      // Both sources at once cannot be set on the panel; the B search then goes on from A's.
      {"B after A's crossing", [](TestFrames& b) { b.Pulses(A, {10}).Pulses(B, {5, 50}); },
       TriggerOn(true, true), 51},
      {"B after A ran out", [](TestFrames& b) { b.Pulses(B, {100}); }, TriggerOn(true, true), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrames buffer;
    c.signal(buffer);
    const measure::TriggerResult result =
        measure::SearchTrigger(buffer.Frames(), c.panel, c.maxLevel);
    // Follows the enabled source buttons, not the pressed ones: it holds even for the case with
    // both up.
    EXPECT_TRUE(result.TriggerEnabled);
    EXPECT_EQ(result.TriggerStart, c.expectedStart);
    EXPECT_EQ(result.Synchronized, c.expectedStart == 0 ? measure::IndicatorColour::ButtonFace
                                                        : measure::IndicatorColour::Yellow);
  }
}

// Noise of a few sizes on both channels, searched on either at levels across the range,
// against the frames looked at one by one: crossings fall on every place of the search.
TEST(TriggerSearch, FindsWhatAFrameByFrameSearchFinds) {
  std::mt19937 random(3);
  for (const int32_t size : {300, 3000, 32768}) {
    // The largest size gives -32768 to 32767, exactly the range of int16_t, so the casts below
    // lose nothing.
    std::uniform_int_distribution<int32_t> noise(-size, size - 1);
    TestFrames buffer;
    for (int32_t frame = 0; frame < audio::FramesPerBuffer; ++frame) {
      buffer.Set(measure::Channel::A, frame, static_cast<int16_t>(noise(random)));
      // Halving makes B the smaller signal: at size 3000 it stays within 1500, so level 2900 is
      // out of its reach but not out of A's.
      buffer.Set(measure::Channel::B, frame, static_cast<int16_t>(noise(random) / 2));
    }
    for (const measure::Channel channel : {measure::Channel::A, measure::Channel::B}) {
      for (const int32_t level : {-32768, -200, 0, 250, 2900, 20000, 32767}) {
        SCOPED_TRACE(testing::Message() << "noise " << size << ", level " << level
                                        << ", channel " << static_cast<int32_t>(channel));
        uint16_t expected = 0;
        // Starts at 1 because frame 0 has no predecessor, and stops at the first hit, when
        // expected is no longer 0.
        for (int32_t frame = 1; frame <= 3582 && expected == 0; ++frame) {
          const int16_t sample = measure::Sample(buffer.Frames(), frame, channel);
          const int16_t previous = measure::Sample(buffer.Frames(), frame - 1, channel);
          // Both bounds include the level, so steps from 999 to 1000 and from 1000 to 1001 count
          // at level 1000; the strict rise rules out a flat run.
          if (sample > previous && sample >= level && previous <= level) {
            expected = static_cast<uint16_t>(frame + 1);
          }
        }
        // The position may be negative: level 32767 needs -16767.
        const measure::PanelSnapshot panel = TriggerOn(
            channel == measure::Channel::A, channel == measure::Channel::B, MaxLevel - level);
        EXPECT_EQ(measure::SearchTrigger(buffer.Frames(), panel, MaxLevel).TriggerStart, expected);
      }
    }
  }
}

TEST(TriggerSearch, IsOffWhileBothSourceButtonsAreDisabled) {
  TestFrames buffer;
  buffer.Pulses(measure::Channel::A, {100});
  measure::PanelSnapshot panel = TriggerOn(true, false);
  // A's button stays pressed over a pulse that would give 101, so the 0 below comes from the
  // disabled sources.
  panel.A.TriggerEnabled = panel.B.TriggerEnabled = false;

  const measure::TriggerResult result = measure::SearchTrigger(buffer.Frames(), panel, MaxLevel);
  EXPECT_FALSE(result.TriggerEnabled);
  EXPECT_EQ(result.TriggerStart, 0);
  EXPECT_EQ(result.Synchronized, measure::IndicatorColour::ButtonFace);
}

}  // namespace
