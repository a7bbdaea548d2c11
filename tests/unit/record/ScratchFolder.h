#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// A fresh folder in the temporary directory for one test's files, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kd-record-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

  // A device on which every write fails with ENOSPC: the system's /dev/full, or one made here
  // where a container has none; "" when neither can be had.
  std::string FullDevice() const {
    struct stat info {};
    if (::stat("/dev/full", &info) == 0 && S_ISCHR(info.st_mode)) return "/dev/full";
    const std::string own = File("full");
    return ::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? own : "";
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
