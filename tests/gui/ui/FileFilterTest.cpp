/*
 * Checks how a bar-separated string of labels and patterns becomes a list of entries, how one
 * entry becomes a Qt name filter, and how an extension is cut down to a bare suffix.
 */
#include "platform/ui/FileFilter.h"

#include <gtest/gtest.h>

using namespace ui;
namespace {

TEST(ParseFilter, SplitsPictureFilterIntoThreeEntries) {
  const auto entries = ParseFilter(
      "CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
  const std::vector<FileFilter> expected = {
      {"CompuServe GIF Image (*.gif)", {"*.gif"}},
      {"JPEG Image File (*.jpg)", {"*.jpg"}},
      {"Bitmaps (*.bmp)", {"*.bmp"}},
  };
  EXPECT_EQ(entries, expected);
}

TEST(ParseFilter, OddShapes) {
  struct Case {
    const char* filter;
    std::vector<FileFilter> expected;
  };
  // A label with no bar after it gives no entry, alone or at the end, but "Anything|" has its bar
  // and gets "*". Spaces and a trailing semicolon add no pattern.
  const Case cases[] = {
      {"", {}},
      {"Pictures|*.jpg; *.jpeg;", {{"Pictures", {"*.jpg", "*.jpeg"}}}},
      {"Anything|", {{"Anything", {"*"}}}},
      {"Text|*.txt|Dangling", {{"Text", {"*.txt"}}}},
      {"Lonely", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFilter(c.filter), c.expected) << c.filter;
}

TEST(QtNameFilter, PatternsEndUpInTheLastParentheses) {
  struct Case {
    FileFilter entry;
    const char* expected;
  };
  // A label that already ends in exactly its patterns is kept; otherwise the whole list is
  // appended, even if that repeats *.jpg.
  const Case cases[] = {
      {{"Bitmaps (*.bmp)", {"*.bmp"}}, "Bitmaps (*.bmp)"},
      {{"Bitmaps", {"*.bmp"}}, "Bitmaps (*.bmp)"},
      {{"Pictures (*.jpg)", {"*.jpg", "*.jpeg"}}, "Pictures (*.jpg) (*.jpg *.jpeg)"},
      {{"", {"*.txt"}}, "(*.txt)"},
  };
  for (const Case& c : cases) EXPECT_EQ(QtNameFilter(c.entry), c.expected) << c.expected;
}

TEST(DefaultSuffix, DropsWildcardAndDot) {
  for (const char* text : {"bmp", ".bmp", "*.bmp", " *.bmp "}) {
    EXPECT_EQ(DefaultSuffix(text), "bmp") << text;
  }
  EXPECT_EQ(DefaultSuffix(""), "");
}

}  // namespace
