#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Names that a reader or writer of ordinary files must refuse without waiting on them and
// without touching them: a FIFO, a device, a folder, links to a device and to nothing, and
// (for readers) a file too large to be a settings file. The device is made here, a copy of
// /dev/zero, so that no test ever writes near /dev; where it cannot be made (not root), the
// cases go without it. Each name ends in extension, so that a picture writer takes it as it is.
struct UnusualFile {
  std::string kind;
  std::string path;
};

inline std::vector<UnusualFile> MakeUnusualFiles(const std::filesystem::path& folder,
                                                 bool withOversized,
                                                 const std::string& extension = ".ini") {
  std::vector<UnusualFile> files;
  auto at = [&](const char* name) { return (folder / (name + extension)).string(); };
  if (::mkfifo(at("fifo").c_str(), 0600) == 0) files.push_back({"FIFO", at("fifo")});
  if (::mknod(at("zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) {
    files.push_back({"device", at("zero")});
    std::filesystem::create_symlink(at("zero"), at("to-zero"));
    files.push_back({"link to a device", at("to-zero")});
  }
  std::filesystem::create_directory(at("folder"));
  files.push_back({"folder", at("folder")});
  std::filesystem::create_symlink(at("nowhere"), at("dangling"));
  files.push_back({"link to nothing", at("dangling")});
  if (withOversized) {
    std::ofstream(at("large")) << "[Devices]\nDevice Name=x\nLineIn Name=y\n"
                               << std::string(1024 * 1024, ';') << '\n';
    files.push_back({"oversized", at("large")});
  }
  return files;
}

// What a name is, link target and size included, to show that it was left as it was.
inline std::string Describe(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "absent";
  if (S_ISLNK(info.st_mode)) return "link to " + std::filesystem::read_symlink(path).string();
  return std::to_string(info.st_mode) + " " + std::to_string(info.st_rdev) + " " +
         std::to_string(S_ISREG(info.st_mode) ? info.st_size : 0);
}
