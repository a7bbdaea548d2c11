/*
 * Checks the include rules in two ways: on the program's own sources, where the table must allow
 * every include and the folders must form no cycle, and on small trees written for one test, where
 * the exact answers are known. Both go through ReadIncludes, whose list is handed to Forbidden or
 * FolderCycle. The fixture's files must be written before the check, since each call of its
 * Includes reads the scratch folder afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/layers/IncludeLayers.h"
#include "tests/support/ScratchFolder.h"

namespace layers {
namespace {

namespace fs = std::filesystem;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

TEST(IncludeLayers, EveryIncludeOfTheProgramIsOneTheTableAllows) {
  const std::vector<Include> includes = ReadIncludes(KALVINTA_SOURCE_DIR);
  // An empty list has nothing forbidden in it and would pass, so one include known to be in the
  // tree must be found first.
  const bool readTheTree = std::any_of(includes.begin(), includes.end(), [](const Include& i) {
    return i.File == "app/TSoundMeter.cpp" && i.Target == "app/TSoundMeter.h";
  });
  ASSERT_TRUE(readTheTree) << "no sources under " << KALVINTA_SOURCE_DIR;

  const std::vector<std::string> forbidden = Forbidden(includes);
  EXPECT_TRUE(forbidden.empty()) << Lines(forbidden);
}

TEST(IncludeLayers, TheProgramsFoldersIncludeEachOtherWithoutACycle) {
  const std::vector<std::string> cycle = FolderCycle(ReadIncludes(KALVINTA_SOURCE_DIR));
  EXPECT_TRUE(cycle.empty()) << Lines(cycle);
}

// A tree of a few files, each breaking or keeping one rule.
class IncludeLayersOfATree : public testing::Test {
 protected:
  void Write(const std::string& file, const std::vector<std::string>& targets) {
    fs::create_directories((scratch_.Path() / file).parent_path());
    std::string text = "// " + file + "\n";
    for (const std::string& target : targets) text += "#include \"" + target + "\"\n";
    text += "#include <vector>\n";
    WriteWholeFile(scratch_.File(file), text);
  }
  // The layers:: is needed: inside the class the plain name finds this member, which takes no
  // arguments.
  std::vector<std::string> Forbidden() const { return layers::Forbidden(Includes()); }
  std::vector<Include> Includes() const { return ReadIncludes(scratch_.Path()); }

  ScratchFolder scratch_;
};

TEST_F(IncludeLayersOfATree, TellsEachIncludeThatTheTableDoesNotAllow) {
  Write("app/Window.cpp", {"app/Window.h", "platform/wavein/alsa/AlsaPcm.h", "KalvintaBuild.h",
                           "tests/support/ScriptedPrompts.h"});
  Write("measure/Pass.cpp", {"measure/Pass.h", "audio/CaptureConstants.h", "app/Window.h"});
  Write("tools/Run.cpp", {"audio/CaptureConstants.h", "audio/CaptureFormat.h"});
  Write("audio/Engine.cpp", {"platform/wavein/WaveIn.h", "platform/wavein/alsa/AlsaPcm.h"});
  Write("platform/canvas/Canvas.cpp", {"measure/Pass.h"});
  Write("platform/jack/Jack.cpp", {});

  // The order counts too: audio comes before measure, though it is written after it. Jack.cpp has
  // no quoted include, yet its folder is still told.
  const std::vector<std::string> expected = {
      "app/Window.cpp:5 includes tests/support/ScriptedPrompts.h, which app/ may not",
      "audio/Engine.cpp:3 includes platform/wavein/alsa/AlsaPcm.h, which audio/ may not",
      "measure/Pass.cpp:4 includes app/Window.h, which measure/ may not",
      "tools/Run.cpp:3 includes audio/CaptureFormat.h, which tools/ may not",
      "platform/canvas/Canvas.cpp:2 includes measure/Pass.h, which platform/canvas/ may not",
      "platform/jack/ is not in the table of layers",
  };
  EXPECT_EQ(Forbidden(), expected);
}

TEST_F(IncludeLayersOfATree, FindsACycleAmongTheFoldersAndNoneWhereArrowsPointDown) {
  Write("record/Control.cpp", {"record/Control.h", "measure/Readout.h"});
  Write("measure/Readout.cpp", {"platform/canvas/Canvas.h"});
  EXPECT_TRUE(FolderCycle(Includes()).empty());

  Write("platform/canvas/Canvas.cpp", {"record/Control.h"});
  // The new include closes the ring: measure to platform/canvas, platform/canvas to record, record
  // to measure.
  const std::vector<std::string> expected = {"measure", "platform/canvas", "record", "measure"};
  EXPECT_EQ(FolderCycle(Includes()), expected);
}

}  // namespace
}  // namespace layers
