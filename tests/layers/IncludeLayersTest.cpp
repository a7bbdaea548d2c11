/*
 * Holds the program's folders to their include rules, and holds the checker itself to known
 * answers. One fixture reads the real source tree and expects empty lists of complaints, printing
 * what it finds otherwise. The other writes small trees into a scratch folder, reads them back
 * with the same functions and compares the exact messages. The last test parses a library list
 * from text alone.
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

// Puts a line break before each entry, so the list starts below gtest's own message; an empty list
// gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// gtest makes a new fixture object for each test, so the tree is read again for each, in the
// member's initialiser and thus before SetUp runs.
class IncludeLayersOfTheProgram : public testing::Test {
 protected:
  // An empty list of includes would break no rule, so a wrong root could pass unnoticed. The check
  // looks for one include known to exist, and a fatal failure here keeps the test's body from
  // running.
  void SetUp() override {
    const bool readTheTree = std::any_of(includes.begin(), includes.end(), [](const Include& i) {
      return i.File == "app/TSoundMeter.cpp" && i.Target == "app/TSoundMeter.h";
    });
    ASSERT_TRUE(readTheTree) << "no sources under " << KALVINTA_SOURCE_DIR;
  }
  // The generated list takes part under its app/ name, so its includes are held to the rules of
  // app/ wherever the build put the file.
  const std::vector<Include> includes =
      ReadIncludes(KALVINTA_SOURCE_DIR, {{KALVINTA_BACKEND_LIST, "app/CompiledBackendList.h"}});
};

TEST_F(IncludeLayersOfTheProgram, IncludeOnlyWhatTheRulesAllow) {
  const std::vector<std::string> forbidden = Forbidden(includes);
  EXPECT_TRUE(forbidden.empty()) << Lines(forbidden);
}

TEST_F(IncludeLayersOfTheProgram, UseEveryAllowanceOfTheRules) {
  const std::vector<std::string> unused = UnusedAllowances(includes);
  EXPECT_TRUE(unused.empty()) << Lines(unused);
}

TEST_F(IncludeLayersOfTheProgram, IncludeEachOtherWithoutACycle) {
  const std::vector<std::string> cycle = FolderCycle(includes);
  EXPECT_TRUE(cycle.empty()) << Lines(cycle);
}

TEST_F(IncludeLayersOfTheProgram, KeepTheirCodeInTheirFoldersNamespaces) {
  // Takes the root and not the includes read before, since namespaces stand in the files' text.
  const std::vector<std::string> outside = OutsideTheirNamespace(KALVINTA_SOURCE_DIR);
  EXPECT_TRUE(outside.empty()) << Lines(outside);
}

TEST_F(IncludeLayersOfTheProgram, LinkWhatTheyIncludeAndIncludeWhatTheyLink) {
  const std::vector<Library> libraries = ReadLibraries(KALVINTA_LIBRARIES);
  // Without libraries there is nothing to mismatch, so a list that came out empty must stop the
  // test here.
  ASSERT_TRUE(std::any_of(libraries.begin(), libraries.end(),
                          [](const Library& library) { return library.Name == "kd_measure"; }));
  const std::vector<std::string> mismatches = LinkMismatches(includes, libraries);
  EXPECT_TRUE(mismatches.empty()) << Lines(mismatches);
}

// A tree of a few files, each breaking or keeping one rule.
class IncludeLayersOfATree : public testing::Test {
 protected:
  // The first line written is a comment, so the nth target stands on line n + 1: the second
  // include of app/Window.cpp is told as app/Window.cpp:3. The closing <vector> is neither ours
  // nor Qt's and must never show up in a result.
  void Write(const std::string& file, const std::vector<std::string>& targets) {
    fs::create_directories((scratch_.Path() / file).parent_path());
    std::string text = "// " + file + "\n";
    for (const std::string& target : targets) {
      text += target.starts_with('<') ? "#include " + target + "\n"
                                      : "#include \"" + target + "\"\n";
    }
    text += "#include <vector>\n";
    WriteWholeFile(scratch_.File(file), text);
  }
  // The member's name hides the free function inside the class, hence the qualified call.
  std::vector<std::string> Forbidden() const { return layers::Forbidden(Includes()); }
  // Reads the folder anew at each call, so files written between two calls count in the second.
  std::vector<Include> Includes() const { return ReadIncludes(scratch_.Path()); }

  ScratchFolder scratch_;
};

// Some includes here differ only in who makes them: scope/Pass.h is told for tools/Run.cpp but not
// for tools/ScopePicture.cpp, and X11ShmImage.h for app/Window.cpp but not for
// app/ServerSurfaceX11.cpp. An allowance can also be a single header: tools/ may have
// audio/CaptureConstants.h but not audio/CaptureFormat.h.
TEST_F(IncludeLayersOfATree, TellsEachIncludeThatTheRulesDoNotAllow) {
  Write("app/Window.cpp", {"app/Window.h", "platform/wavein/alsa/AlsaPcm.h", "KalvintaBuild.h",
                           "tests/support/ScriptedPrompts.h", "platform/screen/X11ShmImage.h"});
  Write("app/ServerSurfaceX11.cpp", {"platform/screen/X11ShmImage.h", "<QWidget>"});
  Write("measure/Pass.cpp", {"measure/Pass.h", "audio/CaptureConstants.h", "app/Window.h"});
  Write("measure/Text.cpp", {"<QString>", "<cmath>"});
  Write("tools/Run.cpp", {"audio/CaptureConstants.h", "audio/CaptureFormat.h", "scope/Pass.h"});
  Write("tools/ScopePicture.cpp", {"scope/Pass.h"});
  Write("audio/Engine.cpp", {"platform/wavein/WaveIn.h", "platform/wavein/alsa/AlsaPcm.h"});
  Write("platform/canvas/Canvas.cpp", {"measure/Pass.h"});
  Write("platform/jack/Jack.cpp", {});
  // A new backend has the rules of every backend of its contract.
  Write("platform/wavein/jack/JackBackend.cpp",
        {"platform/wavein/WaveIn.h", "platform/mixer/Mixer.h", "<QString>"});

  // Whole vectors are compared, so order counts: platform/ comes after tools/, and a file's
  // complaints follow its lines. Literals without a comma between them form one entry.
  const std::vector<std::string> expected = {
      "app/Window.cpp:3 includes platform/wavein/alsa/AlsaPcm.h, which app/ may not",
      "app/Window.cpp:5 includes tests/support/ScriptedPrompts.h, which app/ may not",
      "app/Window.cpp:6 includes platform/screen/X11ShmImage.h, which app/ may not",
      "audio/Engine.cpp:3 includes platform/wavein/alsa/AlsaPcm.h, which audio/ may not",
      "measure/Pass.cpp:4 includes app/Window.h, which measure/ may not",
      "measure/Text.cpp:2 includes <QString>, in Qt-free measure/",
      "tools/Run.cpp:3 includes audio/CaptureFormat.h, which tools/ may not",
      "tools/Run.cpp:4 includes scope/Pass.h, which tools/ may not",
      "platform/canvas/Canvas.cpp:2 includes measure/Pass.h, which platform/canvas/ may not",
      "platform/jack/ has no rules of layers",
      "platform/wavein/jack/JackBackend.cpp:3 includes platform/mixer/Mixer.h, which "
      "platform/wavein/jack/ may not",
      "platform/wavein/jack/JackBackend.cpp:4 includes <QString>, in Qt-free platform/wavein/jack/",
  };
  EXPECT_EQ(Forbidden(), expected);
}

// So small a tree leaves other allowances unused too, so the test looks for single lines instead
// of comparing the whole list.
TEST_F(IncludeLayersOfATree, TellsEachAllowanceThatNoIncludeUses) {
  Write("scope/Pass.cpp", {"measure/Analysis.h"});
  Write("measure/Analysis.cpp", {"measure/Analysis.h"});
  const std::vector<std::string> unused = UnusedAllowances(Includes());
  EXPECT_NE(std::find(unused.begin(), unused.end(),
                      "scope/ may include platform/canvas, which no include uses"),
            unused.end())
      << Lines(unused);
  EXPECT_NE(std::find(unused.begin(), unused.end(),
                      "measure/ may include audio/CaptureConstants.h, which no include uses"),
            unused.end())
      << Lines(unused);
  // The reverse check: scope/Pass.cpp includes measure/Analysis.h, so this allowance is used and
  // must not be told.
  EXPECT_EQ(std::find(unused.begin(), unused.end(),
                      "scope/ may include measure, which no include uses"),
            unused.end());
}

TEST_F(IncludeLayersOfATree, TellsAnIncludeWithoutItsLinkAndALinkWithoutItsInclude) {
  Write("scope/Pass.cpp", {"scope/Pass.h", "measure/Analysis.h", "platform/canvas/Canvas.h"});
  Write("measure/Analysis.cpp", {"measure/Analysis.h", "measure/Frames.h"});
  Write("record/Wav.cpp", {"record/Wav.h"});
  const std::vector<Library> libraries = {
      {"kd_canvas", "platform/canvas", {"platform/canvas/Canvas.cpp"}, {"Qt6::Gui"}},
      {"kd_measure", "measure", {"measure/Analysis.cpp"}, {"fftw"}},
      {"kd_scope", "scope", {"scope/Pass.cpp"}, {"kd_measure"}},
      {"kd_record", "record", {"record/Wav.cpp"}, {"kd_measure"}},
  };
  const std::vector<std::string> expected = {
      "scope/Pass.cpp:4 includes platform/canvas/Canvas.h of kd_canvas, which kd_scope does not "
      "link",
      "kd_record links kd_measure, which none of its files includes",
  };
  EXPECT_EQ(LinkMismatches(Includes(), libraries), expected);
}

TEST_F(IncludeLayersOfATree, TellsEachFileOutsideItsFoldersNamespace) {
  // The pairs to compare: scope/Trace.cpp defines a function in measure first and is told, while
  // app/Window.h only declares names of audio ahead and passes. A backend under platform/wavein/
  // belongs in wavein, and canvas::detail counts as canvas.
  const std::pair<std::string, std::string> files[] = {
      {"measure/Levels.h", "#pragma once\nnamespace measure {\nint Rms();\n}\n"},
      {"measure/Bare.h", "#pragma once\nint Rms();\n"},
      {"scope/Trace.cpp",
       "namespace measure {\nint Rms() { return 0; }\n}\nnamespace scope {\n}\n"},
      {"app/Window.h",
       "namespace audio {\nclass Engine;\n\nstruct Failure;\n}\nnamespace app {\n}\n"},
      {"app/main.cpp", "int main() { return 0; }\n"},
      {"export/Gif.cpp", "namespace picture {\n}\n"},
      {"export/Png.cpp", "namespace export_ {\n}\n"},
      {"platform/wavein/jack/Jack.h", "namespace wavein {\n}\n"},
      {"platform/canvas/Canvas.h", "namespace canvas::detail {\n}\n"},
  };
  // Written directly, since Write would add lines of its own and shift the line numbers.
  for (const auto& [file, text] : files) {
    fs::create_directories((scratch_.Path() / file).parent_path());
    WriteWholeFile(scratch_.File(file), text);
  }
  const std::vector<std::string> expected = {
      "measure/Bare.h is in no namespace measure",
      "scope/Trace.cpp:1 opens namespace measure before scope",
      "export/Png.cpp is in no namespace picture",
  };
  EXPECT_EQ(OutsideTheirNamespace(scratch_.Path()), expected);
}

// The first three includes run from record to measure to platform/canvas and stop there;
// record/Control.cpp including its own folder's header makes no cycle.
TEST_F(IncludeLayersOfATree, FindsACycleAmongTheFoldersAndNoneWhereArrowsPointDown) {
  Write("record/Control.cpp", {"record/Control.h", "measure/Readout.h"});
  Write("measure/Readout.cpp", {"platform/canvas/Canvas.h"});
  EXPECT_TRUE(FolderCycle(Includes()).empty());

  // This include leads from platform/canvas back to record and closes the ring. The expected
  // answer also fixes where it starts, at measure.
  Write("platform/canvas/Canvas.cpp", {"record/Control.h"});
  const std::vector<std::string> expected = {"measure", "platform/canvas", "record", "measure"};
  EXPECT_EQ(FolderCycle(Includes()), expected);
}

// The first library's line ends in a tab, so its field of links is there but empty: that must give
// no links, not one with an empty name.
TEST(IncludeLayersLibraries, AreReadFromTheBuildsLinesWithEmptyFieldsKept) {
  const ScratchFolder scratch;
  WriteWholeFile(scratch.File("libraries.txt"),
                 "kd_files\tplatform/files\tplatform/files/FileReplacement.cpp\t\n"
                 "kd_profile\tplatform/profile\tplatform/profile/A.cpp;platform/profile/B.cpp\t"
                 "kd_files;Qt6::Core\n");
  const std::vector<Library> libraries = ReadLibraries(scratch.File("libraries.txt"));
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(libraries.size(), 2u);
  EXPECT_EQ(libraries[0].Name, "kd_files");
  EXPECT_EQ(libraries[0].Sources, std::vector<std::string>{"platform/files/FileReplacement.cpp"});
  EXPECT_TRUE(libraries[0].Links.empty());
  EXPECT_EQ(libraries[1].Sources.size(), 2u);
  EXPECT_EQ(libraries[1].Links, (std::vector<std::string>{"kd_files", "Qt6::Core"}));
}

}  // namespace
}  // namespace layers
