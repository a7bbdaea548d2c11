#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The folders of the program, read from their #include lines and their libraries' link lines,
// against the rules of what each folder may include.
namespace layers {

// One #include line of a program file: "…" of a file of ours, or <Q…> of Qt.
struct Include {
  std::string File;    // the including file, relative to the tree's root
  int Line = 0;
  std::string Target;  // as written: "scope/BufferPass.h", or "QString" for <QString>
  bool Qt = false;     // <Q…>
};

// A file that the build writes, read as if it stood in the tree under Name.
struct Generated {
  std::filesystem::path Path;
  std::string Name;  // "app/CompiledBackendList.h"
};

// The #include lines of every .h and .cpp file under the program's top folders of root, and of
// the generated files; each file also stands once with an empty Target, so that a file that
// includes nothing is known.
std::vector<Include> ReadIncludes(const std::filesystem::path& root,
                                  const std::vector<Generated>& generated = {});

// The folder of the rules that holds path (a file's path relative to the root): its directory,
// when that has rules, else "parent/*" when that has; nothing otherwise.
std::optional<std::string> FolderOf(const std::string& path);

// One line for every include of ours that the rules do not allow, for every <Q…> include in a
// folder that the rules keep free of Qt, and for every file in a folder without rules.
std::vector<std::string> Forbidden(const std::vector<Include>& includes);

// One line for every allowance of the rules that no include uses: a rule that allows more than
// the code needs lets the next include through unseen.
std::vector<std::string> UnusedAllowances(const std::vector<Include>& includes);

// The namespace of a folder's code: the top folder's name, under platform/ the next folder's (so
// that a backend's is its contract's); export/, named for a keyword, takes the name of what it
// makes, picture.
std::string NamespaceOf(const std::string& folder);

// One line for every file of the program under root whose first namespace, past any block that
// only declares names of another folder ahead, is not its folder's; main.cpp, where a program
// begins, stands outside.
std::vector<std::string> OutsideTheirNamespace(const std::filesystem::path& root);

// A cycle among the folders that includes draw, as the folders in order with the first again
// at the end; empty when there is none.
std::vector<std::string> FolderCycle(const std::vector<Include>& includes);

// A library of the build: its name, its folder, its source files (relative to the root) and the
// libraries it names on its link line.
struct Library {
  std::string Name;
  std::string Folder;
  std::vector<std::string> Sources;
  std::vector<std::string> Links;
};

// The libraries as the build writes them down: one line each, the name, the folder, then the
// sources and the links, fields apart by tabs and items by ';'.
std::vector<Library> ReadLibraries(const std::filesystem::path& file);

// One line for every include from a library's file of a header whose library it does not link
// (itself or through others), and for every library that a link line names and no file of the
// linking library includes. Only the libraries of the list count; others (Qt, FFTW) are the
// build's business.
std::vector<std::string> LinkMismatches(const std::vector<Include>& includes,
                                        const std::vector<Library>& libraries);

}  // namespace layers
