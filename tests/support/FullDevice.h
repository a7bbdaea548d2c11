#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

// A device on which every write fails with ENOSPC, as on a full disk: the system's /dev/full,
// or one made in folder where a container has none; "" when neither can be had.
inline std::string FullDevice(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat("/dev/full", &info) == 0 && S_ISCHR(info.st_mode)) return "/dev/full";
  const std::string own = (folder / "full").string();
  return ::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? own : "";
}
