#include "tests/layers/IncludeLayers.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

namespace layers {
namespace {

namespace fs = std::filesystem;

// One thing a folder may include besides its own files: a folder (its files, not those of its
// subfolders) or a single header of one; from every file of the folder, or only from those
// whose path begins with one of OnlyFrom.
struct Allowance {
  std::string Target;
  std::vector<std::string> OnlyFrom = {};
  // Set for an exception that stands until the code it names changes: why it stands.
  const char* ForNow = nullptr;
};

struct Rules {
  std::vector<Allowance> MayInclude;
  bool QtFree = false;  // no <Q…> include in its own files
};

// What each folder of the program may include; "platform/wavein/*" stands for every folder
// directly below platform/wavein that has no rules of its own. Arrows point down only: the window
// over the session, the session over the core, the core over the platform, each platform contract
// over nothing of ours but the file replacement, and a backend over its own contract and at most
// one header of a neighbour's. A folder without rules fails the test until it is given some.
const std::map<std::string, Rules, std::less<>> Table = {
    // The program: the session and the core, the backends its build holds (through the list
    // that the build writes of them), and the display servers' shared memory only behind the
    // one seam that knows it.
    {"app",
     {{{"session"},
       {"settings"},
       {"audio"},
       {"measure"},
       {"scope"},
       {"record"},
       {"export"},
       {"platform/profile"},
       {"platform/files"},
       {"platform/ui"},
       {"platform/canvas"},
       {"platform/screen", {"app/ServerSurfaceX11.cpp"}},
       {"platform/screen/wayland", {"app/ServerSurfaceWayland.cpp"}},
       {"platform/waylandstart", {"app/main.cpp"}},
       {"platform/wavein"},
       {"platform/waveout"},
       {"platform/mixer"},
       {"platform/wavein/generator", {"app/CompiledBackends.cpp"}},
       {"platform/wavein/*", {"app/CompiledBackendList.h"}},
       {"platform/waveout/*", {"app/CompiledBackendList.h"}},
       {"platform/mixer/*", {"app/CompiledBackendList.h"}}}}},
    // The offline tool: the core's numbers over files, no device and no window; the picture
    // only in the module that it loads for --picture.
    {"tools",
     {{{"settings"},
       {"audio/CaptureConstants.h"},
       {"measure"},
       {"record/CsvLine.h"},
       {"record/SamplingPeriod.h"},
       {"platform/profile"},
       {"platform/files"},
       {"scope", {"tools/ScopePicture."}},
       {"export", {"tools/PictureModuleEntry.cpp"}}}}},
    // The capture behind the window: the engine, the recording and the pass. Qt reaches it only
    // through the prompts.
    {"session",
     {{{"audio"},
       {"record"},
       {"measure"},
       {"scope"},
       {"settings"},
       {"platform/canvas"},
       {"platform/mixer"},
       {"platform/wavein"},
       {"platform/waveout"},
       {"platform/ui/Prompts.h"},
       {"platform/ui/QtString.h",
        {},
        "for now: the prompts take Qt's strings, so the session's own texts are converted"}},
      true}},
    {"record",
     {{{"platform/files"}, {"platform/ui"}, {"platform/profile", {"record/TDataCapture."}}}}},
    {"export", {{{"platform/files"}}}},
    // The file holds the calibration and the generator's signals: their plain structs.
    {"settings",
     {{{"platform/profile"},
       {"measure/Calibration.h"},
       {"platform/wavein/generator/GeneratorConfig.h"}}}},
    // The picture over the numbers, drawn on the canvas.
    {"scope", {{{"measure"}, {"platform/canvas"}}}},
    {"measure", {{{"audio/CaptureConstants.h"}}, true}},
    // The engine works through the contracts, never a backend.
    {"audio", {{{"platform/wavein"}, {"platform/mixer"}}, true}},
    {"platform/profile", {{{"platform/files"}}, true}},
    {"platform/files", {{}, true}},
    {"platform/canvas", {}},
    {"platform/screen", {}},
    {"platform/screen/wayland", {}},
    {"platform/waylandstart", {}},
    {"platform/ui", {}},
    // A backend of a sound contract, any folder below it: the contract alone, unless its own
    // rules below say more.
    {"platform/wavein", {{}, true}},
    {"platform/wavein/*", {{{"platform/wavein"}}, true}},
    {"platform/waveout", {{}, true}},
    {"platform/waveout/*", {{{"platform/waveout"}}, true}},
    // ALSA's playback stands on its capture side's PCM handling, hints, messages and thread.
    {"platform/waveout/alsa",
     {{{"platform/waveout"}, {"platform/wavein/alsa"}, {"platform/wavein/BoundedThread.h"}}, true}},
    // The sound-server playback speaks over the connection of the sound-server wave-in backend.
    {"platform/waveout/pulse",
     {{{"platform/waveout"}, {"platform/wavein/pulse/PulseConnection.h"}}, true}},
    // A run's changes to the lines are kept in a file replaced safely.
    {"platform/mixer", {{{"platform/files"}}, true}},
    // ALSA's mixers are found by the hints its capture side reads.
    {"platform/mixer/alsa", {{{"platform/mixer"}, {"platform/wavein/alsa/AlsaHints.h"}}, true}},
    {"platform/mixer/*", {{{"platform/mixer"}}, true}},
    // The sound-server mixer speaks over the connection of the sound-server wave-in backend.
    {"platform/mixer/pulse",
     {{{"platform/mixer"}, {"platform/wavein/pulse/PulseConnection.h"}}, true}},
};

// The folders whose files are the program's; tests/ is ours too, and never included by them.
constexpr std::string_view ProgramFolders[] = {"app",   "session", "settings", "audio",
                                              "measure", "scope",  "record",   "export",
                                              "tools", "platform"};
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

// Whether folder is the rules' name or falls under it: "a/*" holds every folder directly in a/.
bool FolderMatches(std::string_view name, const std::string& folder) {
  if (name.ends_with("/*")) return Directory(folder) == name.substr(0, name.size() - 2);
  return name == folder;
}

bool Matches(const Allowance& allowance, const Include& include) {
  if (!FolderMatches(allowance.Target, Directory(include.Target)) &&
      allowance.Target != include.Target) {
    return false;
  }
  if (allowance.OnlyFrom.empty()) return true;
  return std::any_of(allowance.OnlyFrom.begin(), allowance.OnlyFrom.end(),
                     [&](const std::string& prefix) { return include.File.starts_with(prefix); });
}

// The allowance that lets the include through; null when none does (or it needs none).
const Allowance* AllowanceFor(const Rules& rules, const Include& include) {
  for (const Allowance& allowance : rules.MayInclude) {
    if (Matches(allowance, include)) return &allowance;
  }
  return nullptr;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
  return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> items;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, separator)) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

// Every .h and .cpp file under the program's top folders of root, in order: where it is, and its
// path relative to the root.
std::vector<std::pair<fs::path, std::string>> ProgramFiles(const fs::path& root) {
  std::vector<std::pair<fs::path, std::string>> files;
  for (const std::string_view folder : ProgramFolders) {
    const fs::path top = root / folder;
    if (!fs::is_directory(top)) continue;
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
      const fs::path& path = entry.path();
      if (entry.is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp")) {
        paths.push_back(path);
      }
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) files.emplace_back(path, fs::relative(path, root).string());
  }
  return files;
}

// The includes of the file at path, known in the tree as file.
void ReadFile(const fs::path& path, const std::string& file, std::vector<Include>& includes) {
  static const std::regex includeLine(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re");
  std::ifstream in(path);
  std::string text;
  std::smatch match;
  for (int line = 1; std::getline(in, text); ++line) {
    if (!std::regex_search(text, match, includeLine)) continue;
    const std::string target = match[2];
    if (match[1] == "\"" && IsOurs(target)) includes.push_back({file, line, target});
    if (match[1] == "<" && target.starts_with('Q')) includes.push_back({file, line, target, true});
  }
  includes.push_back({file, 0, ""});
}

}  // namespace

std::vector<Include> ReadIncludes(const fs::path& root, const std::vector<Generated>& generated) {
  std::vector<Include> includes;
  for (const auto& [path, file] : ProgramFiles(root)) ReadFile(path, file, includes);
  for (const Generated& file : generated) ReadFile(file.Path, file.Name, includes);
  return includes;
}

std::optional<std::string> FolderOf(const std::string& path) {
  const std::string folder = Directory(path);
  if (Table.contains(folder)) return folder;
  const std::string below = Directory(folder) + "/*";
  if (Table.contains(below)) return below;
  return std::nullopt;
}

std::vector<std::string> Forbidden(const std::vector<Include>& includes) {
  std::vector<std::string> found;
  std::set<std::string> unknownFolders;
  for (const Include& include : includes) {
    const std::optional<std::string> folder = FolderOf(include.File);
    if (!folder) {
      if (unknownFolders.insert(Directory(include.File)).second) {
        found.push_back(Directory(include.File) + "/ has no rules of layers");
      }
      continue;
    }
    const Rules& rules = Table.find(*folder)->second;
    const std::string where = include.File + ":" + std::to_string(include.Line) + " includes ";
    const std::string own = Directory(include.File);
    if (include.Qt) {
      if (rules.QtFree)
        found.push_back(where + "<" + include.Target + ">, in Qt-free " + own + "/");
      continue;
    }
    if (include.Target.empty() || Directory(include.Target) == own) continue;
    if (AllowanceFor(rules, include) == nullptr) {
      found.push_back(where + include.Target + ", which " + own + "/ may not");
    }
  }
  return found;
}

std::vector<std::string> UnusedAllowances(const std::vector<Include>& includes) {
  std::set<const Allowance*> used;
  for (const Include& include : includes) {
    const std::optional<std::string> folder = FolderOf(include.File);
    if (!folder || include.Qt || include.Target.empty()) continue;
    if (const Allowance* allowance = AllowanceFor(Table.find(*folder)->second, include)) {
      used.insert(allowance);
    }
  }
  std::vector<std::string> unused;
  for (const auto& [folder, rules] : Table) {
    for (const Allowance& allowance : rules.MayInclude) {
      if (used.contains(&allowance)) continue;
      std::string line = folder + "/ may include " + allowance.Target;
      if (!allowance.OnlyFrom.empty()) line += " from " + Joined(allowance.OnlyFrom);
      unused.push_back(line + ", which no include uses");
    }
  }
  return unused;
}

std::string NamespaceOf(const std::string& folder) {
  const std::vector<std::string> parts = Split(folder, '/');
  if (parts.empty()) return {};
  if (parts[0] == "export") return "picture";
  if (parts[0] == "platform" && parts.size() > 1) return parts[1];
  return parts[0];
}

std::vector<std::string> OutsideTheirNamespace(const fs::path& root) {
  static const std::regex opening(R"re(^namespace ([\w:]+) \{)re");
  static const std::regex forwardDeclaration(R"re(^((class|struct) \w+;)?$)re");
  std::vector<std::string> found;
  for (const auto& [path, file] : ProgramFiles(root)) {
    if (fs::path(file).filename() == "main.cpp") continue;
    const std::string name = NamespaceOf(Directory(file));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    bool inOwn = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::smatch match;
      if (!std::regex_search(lines[i], match, opening)) continue;
      const std::string opened = match[1];
      if (opened == name || opened.starts_with(name + "::")) {
        inOwn = true;
        break;
      }
      // Names of another folder declared ahead are in that folder's namespace, rightly.
      size_t end = i + 1;
      while (end < lines.size() && std::regex_match(lines[end], forwardDeclaration)) ++end;
      if (end < lines.size() && lines[end].starts_with('}')) {
        i = end;
        continue;
      }
      found.push_back(file + ":" + std::to_string(i + 1) + " opens namespace " + opened +
                      " before " + name);
      inOwn = true;
      break;
    }
    if (!inOwn) found.push_back(file + " is in no namespace " + name);
  }
  return found;
}

std::vector<std::string> FolderCycle(const std::vector<Include>& includes) {
  std::map<std::string, std::set<std::string>> edges;
  for (const Include& include : includes) {
    if (include.Target.empty() || include.Qt) continue;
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

std::vector<Library> ReadLibraries(const fs::path& file) {
  std::vector<Library> libraries;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Split(line + "\t", '\t');
    if (fields.size() < 2) continue;
    Library library{fields[0], fields[1], {}, {}};
    // Empty fields vanish in the split: the sources and links are told apart by their form.
    for (size_t i = 2; i < fields.size(); ++i) {
      for (const std::string& item : Split(fields[i], ';')) {
        const bool source = item.ends_with(".cpp") || item.ends_with(".h");
        (source ? library.Sources : library.Links).push_back(item);
      }
    }
    libraries.push_back(std::move(library));
  }
  return libraries;
}

std::vector<std::string> LinkMismatches(const std::vector<Include>& includes,
                                        const std::vector<Library>& libraries) {
  // Which library a file of ours belongs to: the one that lists it, else, for a header, the one
  // that lists the source of its name, else the one library of its folder that has sources.
  std::map<std::string, std::string> libraryOf;
  std::map<std::string, std::set<std::string>> sourceLibraries;  // by folder
  std::map<std::string, const Library*> byName;
  for (const Library& library : libraries) {
    byName[library.Name] = &library;
    for (const std::string& source : library.Sources) {
      libraryOf[source] = library.Name;
      if (source.ends_with(".cpp")) sourceLibraries[Directory(source)].insert(library.Name);
    }
  }
  const auto owner = [&](const std::string& file) -> std::optional<std::string> {
    if (const auto found = libraryOf.find(file); found != libraryOf.end()) return found->second;
    if (file.ends_with(".h")) {
      const std::string source = file.substr(0, file.size() - 2) + ".cpp";
      if (const auto found = libraryOf.find(source); found != libraryOf.end()) {
        return found->second;
      }
    }
    const auto inFolder = sourceLibraries.find(Directory(file));
    if (inFolder != sourceLibraries.end() && inFolder->second.size() == 1) {
      return *inFolder->second.begin();
    }
    return std::nullopt;
  };
  // Everything a library reaches through its link line.
  std::map<std::string, std::set<std::string>> reached;
  std::function<const std::set<std::string>&(const std::string&)> reach =
      [&](const std::string& name) -> const std::set<std::string>& {
    if (const auto done = reached.find(name); done != reached.end()) return done->second;
    std::set<std::string>& all = reached[name];
    for (const std::string& link : byName.at(name)->Links) {
      if (!byName.contains(link)) continue;
      all.insert(link);
      const std::set<std::string>& further = reach(link);
      all.insert(further.begin(), further.end());
    }
    return reached[name];
  };

  std::vector<std::string> found;
  std::map<std::string, std::set<std::string>> usedLinks;
  for (const Include& include : includes) {
    if (include.Target.empty() || include.Qt) continue;
    const std::optional<std::string> from = owner(include.File);
    const std::optional<std::string> to = owner(include.Target);
    if (!from || !to || *from == *to) continue;
    usedLinks[*from].insert(*to);
    if (!reach(*from).contains(*to)) {
      found.push_back(include.File + ":" + std::to_string(include.Line) + " includes " +
                      include.Target + " of " + *to + ", which " + *from + " does not link");
    }
  }
  for (const Library& library : libraries) {
    for (const std::string& link : library.Links) {
      if (!byName.contains(link) || usedLinks[library.Name].contains(link)) continue;
      // A link is used where an include reaches a library that it brings along.
      const bool through = std::any_of(
          usedLinks[library.Name].begin(), usedLinks[library.Name].end(),
          [&](const std::string& used) { return used == link || reach(link).contains(used); });
      if (!through) {
        found.push_back(library.Name + " links " + link + ", which none of its files includes");
      }
    }
  }
  return found;
}

}  // namespace layers
