/*
 * Pins down the text comparisons that pair names and pick a line input, each as a table of inputs
 * with the expected answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/NameRules.h"

namespace {

using namespace audio;

// The fields go to the matcher in this order only; the swapped order is not tried.
struct NamePair {
  std::string a;
  std::string b;
  bool matches;
};

TEST(NameRulesTest, ExactTrimFoldsAsciiCaseAndStripsBlanksAndControlsAtTheEnds) {
  // A hex escape swallows every hex digit after it: "\x01USB" ends at U, but a name starting with
  // A to F would need a split literal.
  const NamePair cases[] = {
      {"USB Audio", "usb audio", true},
      {"  USB Audio\t", "USB AUDIO", true},
      {"\x01USB Audio\x1f\r\n", "usb audio", true},
      {"USB  Audio", "USB Audio", false},  // inner blanks count
      {"USB Audio", "USB Audio 2", false},
      {"Caf\xc3\xa9", "CAF\xc3\xa9", true},
      {"Caf\xc3\xa9", "CAF\xc3\x89", false},  // only A to Z are folded
      {"Audio\xc3\xa0", "Audio", false},      // high bytes are not control characters
  };
  for (const NamePair& c : cases) {
    // The brackets make blanks at the ends visible in a failure message.
    EXPECT_EQ(ExactTrimMatch(c.a, c.b), c.matches) << "[" << c.a << "] [" << c.b << "]";
  }
}

// Two empty strings are equal, yet must not match.
TEST(NameRulesTest, ExactComparesAsTheyAreAndAnEmptyDeviceNameMatchesNothing) {
  const NamePair cases[] = {
      {"USB Audio", "USB Audio", true},
      {"USB Audio", "usb audio", false},
      {"USB Audio", "USB Audio ", false},
      {"", "", false},
  };
  for (const NamePair& c : cases) {
    EXPECT_EQ(ExactMatch(c.a, c.b), c.matches) << "[" << c.a << "] [" << c.b << "]";
  }
}

TEST(NameRulesTest, StartUpLineMustBeginTheConnectionNameAChangedOneMayBeAnywhere) {
  struct Case {
    std::string lineInName;
    std::string connection;
    bool prefix;
    bool contains;
  };
  // " line" is found in "Rear Line In" because the blank at index 4 counts as part of the text.
  const Case cases[] = {
      {"line", "Line In", true, true},
      {"LINE", "line in", true, true},
      {"line", "Rear Line In", false, true},
      {"Line In", "Line", false, false},
      {" line", "Line In", false, false},  // blanks are not stripped
      {" line", "Rear Line In", false, true},
      {"", "Line In", false, false},
      {"line", "", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrefixLineMatch(c.lineInName, c.connection), c.prefix)
        << "[" << c.lineInName << "] [" << c.connection << "]";
    EXPECT_EQ(ContainsLineMatch(c.lineInName, c.connection), c.contains)
        << "[" << c.lineInName << "] [" << c.connection << "]";
  }
}

// The rule is passed in, and the result is a zero-based index, so -1 rather than 0 means no match
// or an empty list.
TEST(NameRulesTest, LineInSearchTakesTheFirstMatchingConnection) {
  const std::vector<std::string> connections = {"Mic", "Line In", "Rear Line In"};
  EXPECT_EQ(LineInSearch(connections, "line", PrefixLineMatch), 1);
  EXPECT_EQ(LineInSearch(connections, "rear", ContainsLineMatch), 2);
  EXPECT_EQ(LineInSearch(connections, "CD", ContainsLineMatch), -1);
  EXPECT_EQ(LineInSearch({}, "line", ContainsLineMatch), -1);
}

}  // namespace
