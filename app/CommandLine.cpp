/*
 * Sorts the arguments into run, help, version or refuse, in one pass from the left that stops at
 * the first argument to settle it. Options of Qt are looked up in a table and passed over with
 * their values, so that a mistyped option is refused here.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <string_view>

namespace app {

namespace {

struct QtOption {
  std::string_view Name;
  bool TakesValue;
};

// The options that QGuiApplication and QApplication take themselves (the X11 ones too), with
// one dash or two, a value after "=" or as the next argument.
constexpr QtOption QtOptions[] = {
    {"platform", true},     {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},       {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true}, {"session", true},            {"style", true},
    {"stylesheet", true},   {"display", true},            {"geometry", true},
    {"name", true},         {"title", true},              {"visual", true},
    {"reverse", false},     {"widgetcount", false},       {"nograb", false},
    {"dograb", false},      {"sync", false},              {"qmljsdebugger", true},
};

// Returns a pointer into the constant table, or null for a name it lacks, the empty name of a bare
// "--" included.
const QtOption* FindQtOption(std::string_view name) {
  const auto found = std::find_if(std::begin(QtOptions), std::end(QtOptions),
                                  [name](const QtOption& option) { return option.Name == name; });
  return found == std::end(QtOptions) ? nullptr : found;
}

}  // namespace

// The arguments come without the program's name, which would be refused as unexpected. Order
// counts: "--help x" shows the help, "x --help" is refused.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") return {CommandLine::Action::Help, {}};
    if (argument == "--version") return {CommandLine::Action::Version, {}};
    std::string_view name = argument;
    if (name.size() < 2 || name[0] != '-') {
      return {CommandLine::Action::Refuse, "unexpected argument '" + argument + "'"};
    }
    name.remove_prefix(name[1] == '-' ? 2 : 1);
    const std::size_t equals = name.find('=');
    // With no "=" equals is npos and substr takes the whole name. "--style=fusion" is looked up as
    // "style".
    const QtOption* option = FindQtOption(name.substr(0, equals));
    // A switch given a value, such as "-sync=1", is refused like an unknown name.
    if (option == nullptr || (!option->TakesValue && equals != std::string_view::npos)) {
      return {CommandLine::Action::Refuse, "unknown option '" + argument + "'"};
    }
    // The ++i runs only for an option whose value is not joined by "=", and steps over that value
    // unread: in "-title --help" the second word is a title, not a request for help. Reaching the
    // end here means the value is absent.
    if (option->TakesValue && equals == std::string_view::npos && ++i == arguments.size()) {
      return {CommandLine::Action::Refuse, "the option '" + argument + "' needs a value"};
    }
  }
  return line;
}

std::string CommandLineHelp() {
  return "Usage: Kalvinta [--help] [--version] [Qt options]\n"
         "Kalvinta & Devidozava: a two-channel oscilloscope and multimeter on the sound card's\n"
         "line input, with the input chosen, the calibration and the captions in its settings\n"
         "file (Kalvinta.ini beside the program, else ~/.config/kalvinta/Kalvinta.ini).\n"
         "\n"
         "  -h, --help        show this text and exit\n"
         "      --version     show the program's version and exit\n"
         "\n"
         "The options of every Qt program are taken as well, for example -platform xcb or\n"
         "-platform wayland. The Help button opens the help page.\n";
}

}  // namespace app
