// The program's command line: --help and --version, Qt's own options, and what is refused.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using Action = app::CommandLine::Action;

TEST(CommandLine, TellsHelpAndVersionTakesQtsOptionsAndRefusesTheRest) {
  struct Case {
    std::vector<std::string> arguments;
    Action what;
  };
  // Qt's options count with one dash or two, and a value comes as the next argument or after an
  // equals sign. Refused are -platform with no value left to take and -reverse, a bare switch,
  // given one.
  const Case cases[] = {
      {{}, Action::Run},
      {{"--help"}, Action::Help},
      {{"-h"}, Action::Help},
      {{"--version"}, Action::Version},
      {{"-platform", "offscreen", "--version"}, Action::Version},
      {{"-platform", "xcb"}, Action::Run},
      {{"--platform=wayland", "-reverse", "-style", "Fusion"}, Action::Run},
      // A value is no option of its own, even when it looks like one.
      {{"-qwindowtitle", "--help"}, Action::Run},
      {{"--bogus"}, Action::Refuse},
      {{"settings.ini"}, Action::Refuse},
      {{"-platform"}, Action::Refuse},
      {{"-reverse=1"}, Action::Refuse},
      {{"-"}, Action::Refuse},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const app::CommandLine line = app::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.What, c.what);
    // Holds both ways: a refusal without a message fails, and so does an accepted line that
    // carries one.
    EXPECT_EQ(line.Error.empty(), c.what != Action::Refuse);
  }
  // The table asks only for some message; this pins its wording.
  EXPECT_EQ(app::ParseCommandLine({"--bogus"}).Error, "unknown option '--bogus'");
}

TEST(CommandLine, HelpNamesItsOptions) {
  const std::string help = app::CommandLineHelp();
  for (const char* option : {"--help", "--version", "-platform"}) {
    // Looks for the bare name anywhere in the text, so the wording around it may change.
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
