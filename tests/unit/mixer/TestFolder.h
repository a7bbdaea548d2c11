/*
 * Gives a test a scratch directory that lives as long as the object: the constructor makes it,
 * File() names paths in it without creating them, and the destructor deletes the tree.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh folder in the temporary directory, removed with everything in it.
class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kd-mixer-XXXXXX").string();
    // mkdtemp() writes the chosen name over the X's.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no test folder");
    path_ = pattern;
  }
  ~TestFolder() {
    // The error_code overload reports failure without throwing from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
