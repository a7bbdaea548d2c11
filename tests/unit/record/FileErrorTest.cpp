/*
 * Checks that errno values are grouped into a few fixed messages, several codes sharing one, and
 * that EIO, which has no wording of its own, is reported by its number.
 */
#include "record/FileError.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace record;
namespace {

TEST(FileErrorMessage, NamesTheRunTimeMessages) {
  struct Case {
    int error;
    const char* message;
  } cases[] = {
      {ENOENT, "File not found"},     {ENOTDIR, "Invalid filename"},
      {EISDIR, "Invalid filename"},   {ENAMETOOLONG, "Invalid filename"},
      {EACCES, "File access denied"}, {EROFS, "File access denied"},
      {ENOSPC, "Disk full"},          {EDQUOT, "Disk full"},
      {EFBIG, "Disk full"},           {EIO, "I/O error 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorMessage(c.error), c.message) << c.error;
}

}  // namespace
