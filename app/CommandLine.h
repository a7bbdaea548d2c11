#pragma once

#include <string>
#include <vector>

namespace app {

// What the program's command line asks, told before any display is opened: the program takes
// no arguments of its own beyond --help and --version, and the options of every Qt program.
struct CommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action What = Action::Run;
  std::string Error;  // why it is refused
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string CommandLineHelp();

}  // namespace app
