/*
 * Checks the rate ChooseDeviceRate picks from a table of cases, each pairing a rate asked for with
 * a predicate that stands in for the device's accepted rates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>

#include "platform/wavein/alsa/AlsaPcm.h"

using namespace wavein;
namespace {

std::function<bool(uint32_t)> Only(std::set<uint32_t> rates) {
  // Captured by value, since the predicate outlives the parameter.
  return [rates](uint32_t rate) { return rates.contains(rate); };
}

std::function<bool(uint32_t)> Range(uint32_t low, uint32_t high) {
  return [=](uint32_t rate) { return rate >= low && rate <= high; };
}

TEST(ChooseDeviceRate, PrefersTheRateItselfThenTheLowestMultipleThenTheNearest) {
  struct Case {
    uint32_t asked;
    std::function<bool(uint32_t)> accepts;
    // Handed in, not derived from accepts, so a new case must keep the two consistent.
    uint32_t nearest;
    uint32_t expected;
  };
  const auto card = Only({44100, 48000, 96000});
  // For 16000, 44100 is nearest but no multiple, so 3 * 16000 = 48000 wins; for 6000 in the range
  // from 8000, 2 * 6000 = 12000 does.
  const Case cases[] = {
      {44100, card, 44100, 44100},
      {16000, card, 44100, 48000},
      {6000, card, 44100, 48000},
      {2000, card, 44100, 48000},
      {2000, Only({96000, 192000}), 96000, 96000},
      {2000, Only({44100}), 44100, 44100},  // no multiple: converted by a rational factor
      {2000, Range(4000, 192000), 4000, 4000},
      {6000, Range(8000, 192000), 8000, 12000},
      {2000, Only({500000}), 500000, 500000},  // past every rate a card has
      {0, card, 44100, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(ChooseDeviceRate(c.asked, c.accepts, c.nearest), c.expected);
  }
}

}  // namespace
