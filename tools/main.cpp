// kalvinta-measure: the instrument's readouts of a WAV file, without a sound card and without
// waiting for the signal in real time.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "settings/SettingsPath.h"
#include "tools/MeasureOptions.h"
#include "tools/MeasureRun.h"
#include "tools/PictureModule.h"
#include "tools/ResponseRun.h"

namespace {

// The user's locale decides how numbers are read and shown, as in the program. Only the
// separator is taken: everything the tool writes is formatted by its own rules.
char DecimalSeparator() {
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const char* point = std::localeconv()->decimal_point;
    if (point != nullptr && std::strlen(point) == 1) separator = point[0];
  }
  std::setlocale(LC_NUMERIC, "C");
  return separator;
}

// The folder of this program file; empty when it cannot be told.
std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

// Without --ini the tool reads what the program would: the settings file beside this tool, else
// the per-user one. The tool only reads, so it never makes that file; without one, the default
// settings that the program would write on its first start.
std::string ProgramSettingsFile(const std::string& programFolder) {
  std::error_code error;
  const std::string found = settings::FindSettingsFile(
      programFolder,
      settings::UserSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  return !found.empty() && std::filesystem::exists(found, error) ? found : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tools::ParsedOptions parsed = tools::ParseMeasureOptions(arguments);
  if (parsed.Options.Help) {
    std::cout << tools::MeasureHelp();
    return std::cout.flush() ? tools::Measured : tools::Failed;
  }
  if (parsed.Options.Version) {
    std::cout << "kalvinta-measure " KALVINTA_VERSION "\n";
    return std::cout.flush() ? tools::Measured : tools::Failed;
  }
  if (!parsed.Error.empty()) {
    std::cerr << "kalvinta-measure: " << parsed.Error
              << "\nTry 'kalvinta-measure --help' for the options.\n";
    return tools::BadCommandLine;
  }
  // A sweep's gain and phase are ratios of the two channels: no settings take part.
  if (parsed.Options.Response) return tools::RunResponse(parsed.Options, std::cout, std::cerr);
  const std::string programFolder = ProgramFolder();
  if (parsed.Options.IniPath.empty()) parsed.Options.IniPath = ProgramSettingsFile(programFolder);
  // Loaded before the file is read, so that a broken installation is told at once.
  tools::PictureWriter writePicture = nullptr;
  if (parsed.Options.PictureBuffer) {
    std::string error;
    writePicture = tools::LoadPictureWriter(programFolder, error);
    if (writePicture == nullptr) {
      std::cerr << tools::ToolMessagePrefix << error << '\n';
      return tools::Failed;
    }
  }
  return tools::RunMeasure(parsed.Options, DecimalSeparator(), std::cout, std::cerr,
                           ::isatty(STDERR_FILENO) == 1, writePicture);
}
