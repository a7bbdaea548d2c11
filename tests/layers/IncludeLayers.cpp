#include "tests/layers/IncludeLayers.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string_view>

namespace layers {
namespace {

namespace fs = std::filesystem;

// What each folder of the program may include besides its own files: a folder (its files, not
// those of its subfolders) or a single header of a folder. Arrows point down only: the window
// over the core, the core over the platform, each platform contract over nothing of ours, and a
// backend over its own contract. A folder that is not a row here fails the test until it is
// given one.
const std::map<std::string, std::vector<std::string>, std::less<>> Table = {
    // The program: the whole core, every backend (its real platform picks them).
    {"app",
     {"session", "settings", "audio", "measure", "scope", "record", "export", "platform/profile",
      "platform/files", "platform/ui",
      "platform/canvas", "platform/screen", "platform/wavein", "platform/wavein/alsa",
      "platform/wavein/generator", "platform/wavein/pulse", "platform/waveout",
      "platform/waveout/null", "platform/waveout/pulse", "platform/mixer",
      "platform/mixer/alsa", "platform/mixer/generator", "platform/mixer/pulse"}},
    // The offline tool: the core's pure parts over files, no device and no window.
    {"tools",
     {"settings", "audio/CaptureConstants.h", "measure", "scope", "record", "export", "platform/profile", "platform/files",
      "platform/canvas"}},
    // The capture behind the window: the engine, the recording and the pass.
    {"session",
     {"audio", "record", "measure", "scope", "settings", "platform/canvas", "platform/mixer",
      "platform/wavein", "platform/waveout", "platform/ui"}},
    {"record", {"settings", "measure", "platform/profile", "platform/files", "platform/ui"}},
    // The safe file replacement is the one the settings file is saved with.
    {"export", {"platform/files"}},
    // The file holds the calibration and the generator's signals: their plain structs.
    {"settings",
     {"platform/profile", "measure/Calibration.h", "platform/wavein/generator/GeneratorConfig.h"}},
    // The picture over the numbers, drawn on the canvas.
    {"scope", {"measure", "platform/canvas"}},
    {"measure", {"audio/CaptureConstants.h"}},
    // The engine works through the contracts, never a backend.
    {"audio", {"platform/wavein", "platform/mixer"}},
    {"platform/profile", {"platform/files"}},
    {"platform/files", {}},
    {"platform/canvas", {}},
    {"platform/screen", {}},
    {"platform/ui", {}},
    {"platform/wavein", {}},
    {"platform/wavein/alsa", {"platform/wavein"}},
    {"platform/wavein/generator", {"platform/wavein"}},
    {"platform/wavein/pulse", {"platform/wavein"}},
    {"platform/waveout", {}},
    {"platform/waveout/null", {"platform/waveout"}},
    // The sound-server playback speaks over the connection of the sound-server wave-in backend.
    {"platform/waveout/pulse", {"platform/waveout", "platform/wavein/pulse/PulseConnection.h"}},
    {"platform/mixer", {"platform/files"}},
    {"platform/mixer/alsa", {"platform/mixer", "platform/wavein/alsa/AlsaHints.h"}},
    {"platform/mixer/generator", {"platform/mixer"}},
    // The sound-server mixer speaks over the connection of the sound-server wave-in backend.
    {"platform/mixer/pulse", {"platform/mixer", "platform/wavein/pulse/PulseConnection.h"}},
};

// The folders whose files are the program's; tests/ is ours too, and never included by them.
constexpr std::string_view ProgramFolders[] = {"app",    "session", "settings", "audio", "measure",
                                              "scope",  "record",  "export",   "tools", "platform"};
constexpr std::string_view TestFolder = "tests";

std::string Directory(const std::string& path) { return fs::path(path).parent_path().string(); }

// Whether target names a file of ours rather than a generated header or one of a library.
bool IsOurs(const std::string& target) {
  const std::string top = target.substr(0, target.find('/'));
  if (top == target) return false;
  for (const std::string_view folder : ProgramFolders) {
    if (top == folder) return true;
  }
  return top == TestFolder;
}

bool Allowed(const std::string& folder, const std::string& target) {
  const auto row = Table.find(folder);
  if (row == Table.end()) return false;
  const std::string targetFolder = Directory(target);
  if (targetFolder == folder) return true;
  for (const std::string& allowed : row->second) {
    if (allowed == targetFolder || allowed == target) return true;
  }
  return false;
}

}  // namespace

std::vector<Include> ReadIncludes(const fs::path& root) {
  static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> includes;
  for (const std::string_view folder : ProgramFolders) {
    const fs::path top = root / folder;
    if (!fs::is_directory(top)) continue;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
      const fs::path& path = entry.path();
      if (entry.is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp")) {
        files.push_back(path);
      }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
      const std::string file = fs::relative(path, root).string();
      std::ifstream in(path);
      std::string text;
      std::smatch match;
      for (int line = 1; std::getline(in, text); ++line) {
        if (std::regex_search(text, match, includeLine) && IsOurs(match[1])) {
          includes.push_back({file, line, match[1]});
        }
      }
      // A file that includes nothing of ours still has to stand in a known folder.
      includes.push_back({file, 0, ""});
    }
  }
  return includes;
}

std::optional<std::string> FolderOf(const std::string& path) {
  const std::string folder = Directory(path);
  if (Table.contains(folder)) return folder;
  return std::nullopt;
}

std::vector<std::string> Forbidden(const std::vector<Include>& includes) {
  std::vector<std::string> found;
  std::set<std::string> unknownFolders;
  for (const Include& include : includes) {
    const std::optional<std::string> folder = FolderOf(include.File);
    if (!folder) {
      if (unknownFolders.insert(Directory(include.File)).second) {
        found.push_back(Directory(include.File) + "/ is not in the table of layers");
      }
      continue;
    }
    if (include.Target.empty() || Allowed(*folder, include.Target)) continue;
    found.push_back(include.File + ":" + std::to_string(include.Line) + " includes " +
                    include.Target + ", which " + *folder + "/ may not");
  }
  return found;
}

std::vector<std::string> FolderCycle(const std::vector<Include>& includes) {
  std::map<std::string, std::set<std::string>> edges;
  for (const Include& include : includes) {
    if (include.Target.empty()) continue;
    const std::string from = Directory(include.File);
    const std::string to = Directory(include.Target);
    if (from != to) edges[from].insert(to);
  }

  // Depth first: a folder met again while it is still on the path closes a cycle.
  std::set<std::string> done;
  std::vector<std::string> path;
  std::vector<std::string> cycle;
  std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
    if (const auto onPath = std::find(path.begin(), path.end(), folder); onPath != path.end()) {
      cycle.assign(onPath, path.end());
      cycle.push_back(folder);
      return true;
    }
    if (done.contains(folder)) return false;
    path.push_back(folder);
    if (const auto targets = edges.find(folder); targets != edges.end()) {
      for (const std::string& next : targets->second) {
        if (visit(next)) return true;
      }
    }
    path.pop_back();
    done.insert(folder);
    return false;
  };
  for (const auto& [folder, targets] : edges) {
    if (visit(folder)) return cycle;
  }
  return {};
}

}  // namespace layers
