#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The folders of the program, read from their #include "…" lines, against the table of what
// each folder may include.
namespace layers {

// One #include "…" line of a program file that names a file of ours.
struct Include {
  std::string File;    // the including file, relative to the tree's root
  int Line = 0;
  std::string Target;  // as written: "scope/BufferPass.h"
};

// The #include lines of every .h and .cpp file under the program's top folders of root.
std::vector<Include> ReadIncludes(const std::filesystem::path& root);

// The folder of the table that holds path (a file's path relative to the root): the longest
// table folder that is its directory; nothing when its directory is in no table row.
std::optional<std::string> FolderOf(const std::string& path);

// One line for every include that the table does not allow, and for every file in a folder that
// the table does not know.
std::vector<std::string> Forbidden(const std::vector<Include>& includes);

// A cycle among the folders that includes draw, as the folders in order with the first again
// at the end; empty when there is none.
std::vector<std::string> FolderCycle(const std::vector<Include>& includes);

}  // namespace layers
