#include "record/RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScratchFolder.h"
#include "tests/support/UnusualFiles.h"

using namespace record;
namespace {

TEST(RecordingFile, TellsANewNameAnExistingFileAndAnythingElseApart) {
  ScratchFolder folder;
  const std::string plain = folder.File("plain.wav");
  WriteWholeFile(plain, "a take");
  std::filesystem::create_symlink(plain, folder.File("link.wav"));
  EXPECT_EQ(FindRecordingTarget(folder.File("new.wav")), RecordingTarget::New);
  EXPECT_EQ(FindRecordingTarget(plain), RecordingTarget::Existing);
  EXPECT_EQ(FindRecordingTarget(folder.File("link.wav")), RecordingTarget::Existing);
  for (const UnusualFile& special : MakeUnusualFiles(folder.Path(), false, ".wav")) {
    EXPECT_EQ(FindRecordingTarget(special.path), RecordingTarget::NotRegular) << special.kind;
  }
}

// A regular file is emptied for the new recording; a link to one keeps leading to it.
TEST(RecordingFile, OpensARegularFileEmptied) {
  ScratchFolder folder;
  const std::string plain = folder.File("plain.csv");
  WriteWholeFile(plain, "an older take");
  std::filesystem::create_symlink(plain, folder.File("link.csv"));
  std::string error;
  const int fd = OpenRecordingFile(folder.File("link.csv"), &error);
  ASSERT_GE(fd, 0) << error;
  EXPECT_EQ(::write(fd, "new", 3), 3);
  ::close(fd);
  EXPECT_EQ(ReadWholeFile(plain), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.csv")));
}

// A FIFO that someone reads would take the recording away from the file the user meant; one
// that no one reads would hold the open for good. Either is refused at once, and the reader
// gets nothing.
TEST(RecordingFile, AFifoIsRefusedWithOrWithoutAReader) {
  ScratchFolder folder;
  const std::string fifo = folder.File("fifo.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(OpenRecordingFile(fifo, &error), -1);
  EXPECT_EQ(error, NotRegularMessage(fifo));

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  error.clear();
  EXPECT_EQ(OpenRecordingFile(fifo, &error), -1);
  EXPECT_EQ(error, fifo + " is not a regular file; a recording is written only to a regular "
                          "file.");
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
}

}  // namespace
