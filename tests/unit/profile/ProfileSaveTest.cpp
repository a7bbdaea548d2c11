/*
 * Exercises Save, Load and Read on real files in scratch folders. The usual path is to write a
 * file, load it, change a value, save it and then inspect the bytes, the permission bits and the
 * number of entries in the folder. Counting entries reveals a temporary file that a save,
 * successful or not, failed to remove. The later tests put things other than regular files in the
 * way and expect a refusal with a reason. Load reports no failure and yields an empty profile
 * instead, whereas Read returns std::nullopt and can tell why.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/profile/ProfileFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UnusualFiles.h"

using namespace profile;
namespace {

namespace fs = std::filesystem;

class ProfileSave : public ::testing::Test {
 protected:
  // Counts the direct entries of the folder; a subdirectory counts as one, whatever it contains.
  std::size_t FilesInFolder() const {
    return std::size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  // Must stay the first member: folder_ and path_ are initialised from it, and members are
  // initialised in the order of their declaration.
  const ScratchFolder scratch_;
  const fs::path folder_ = scratch_.Path();
  const std::string path_ = scratch_.File("Kalvinta.ini");
};

TEST_F(ProfileSave, SaveReplacesTheFileAndLoadReadsItBack) {
  WriteWholeFile(path_, "; mine\r\n[Capture]\r\nNameOfFile=a.csv\r\n");
  ::chmod(path_.c_str(), 0640);
  ProfileFile file = ProfileFile::Load(path_);
  file.WriteString("Capture", "NameOfFile", "b.wav");
  std::string reason;
  ASSERT_TRUE(file.Save(path_, &reason)) << reason;

  EXPECT_EQ(ReadWholeFile(path_), "; mine\r\n[Capture]\r\nNameOfFile=b.wav\r\n");
  EXPECT_EQ(ProfileFile::Load(path_).ReadValue("Capture", "NameOfFile"), "b.wav");
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // The file was given 0640 before the save. As the save puts a new file in its place, these bits
  // survive only if they are carried over.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left behind";
}

TEST_F(ProfileSave, SaveCreatesANewFileWithLineFeeds) {
  ProfileFile file;
  // There is no file yet whose line end could be followed, so plain line feeds are expected.
  file.WriteString("Capture", "TimeMeasure", " s");
  std::string reason;
  ASSERT_TRUE(file.Save(path_, &reason)) << reason;
  EXPECT_EQ(ReadWholeFile(path_), "[Capture]\nTimeMeasure= s\n");
}

TEST_F(ProfileSave, FailedSaveGivesTheReasonAndLeavesNoTrace) {
  ProfileFile file;
  file.WriteString("Capture", "NameOfFile", "x.csv");
  std::string reason;
  // The parent folder does not exist, so nothing can be created there, and the reason is the
  // system's own text.
  EXPECT_FALSE(file.Save((folder_ / "missing" / "Kalvinta.ini").string(), &reason));
  EXPECT_EQ(reason, "No such file or directory");

  const fs::path directory = folder_ / "taken";
  // Here the name itself is taken by a directory. The file inside it shows afterwards whether the
  // failed save touched its contents.
  fs::create_directory(directory);
  WriteWholeFile((directory / "inside.txt").string(), "kept");
  // Emptied so that the reason of the first failure cannot satisfy the check after the second.
  reason.clear();
  EXPECT_FALSE(file.Save(directory.string(), &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(ReadWholeFile((directory / "inside.txt").string()), "kept");
  EXPECT_EQ(FilesInFolder(), 1u) << "only the directory itself, no temporary file";
}

// A settings file kept elsewhere and linked in: the link stays, the file it leads to is
// replaced in its own folder with its permission bits, and a relative link counts from the
// link's folder.
TEST_F(ProfileSave, SaveThroughALinkReplacesTheFileItLeadsTo) {
  const fs::path elsewhere = folder_ / "dotfiles";
  fs::create_directory(elsewhere);
  const std::string real = (elsewhere / "Kalvinta.ini").string();
  // The first round links by absolute path, the second by a path relative to folder_. Resolved
  // against the working directory, the second would lead to the wrong place.
  for (const fs::path& link : {fs::path(real), fs::path("dotfiles/Kalvinta.ini")}) {
    SCOPED_TRACE(link);
    WriteWholeFile(real, "[Capture]\nNameOfFile=a.csv\n");
    ::chmod(real.c_str(), 0604);
    // Clears the link of the previous round, since create_symlink fails on a name that is taken.
    // It removes the link itself and not its target; in the first round there is nothing to
    // remove, which is no error.
    fs::remove(path_);
    fs::create_symlink(link, path_);
    ProfileFile file = ProfileFile::Load(path_);
    file.WriteString("Capture", "NameOfFile", "b.csv");
    std::string reason;
    ASSERT_TRUE(file.Save(path_, &reason)) << reason;

    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(fs::read_symlink(path_), link);
    EXPECT_EQ(ReadWholeFile(real), "[Capture]\nNameOfFile=b.csv\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    // The real file must be the sole entry in its folder, so a temporary file made beside it has
    // to be gone too.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
  }
}

TEST_F(ProfileSave, LoadOfAMissingOrUnreadableFileIsEmpty) {
  // The second path is the folder itself, which exists but cannot be read as a file. Both paths
  // must end in the same empty profile, from which reads give their fallbacks.
  for (const fs::path& path : {folder_ / "absent.ini", folder_}) {
    const ProfileFile file = ProfileFile::Load(path.string());
    EXPECT_EQ(file.Text(), "") << path;
    EXPECT_EQ(file.ReadString("Devices", "Device Name", "Unknown"), "Unknown");
  }
}

}  // namespace

namespace {

// Only a regular file of at most 1 MiB is read; everything else is refused at once, with the
// reason, and Load gives the defaults in its place.
TEST(ProfileRead, RefusesAnythingButARegularFileOfAtMost1MiB) {
  const ScratchFolder folder;
  for (const UnusualFile& special : MakeUnusualFiles(folder.Path(), true)) {
    SCOPED_TRACE(special.kind);
    std::string reason;
    // Starts as true so that Read has to clear it for things that exist but are refused. It stays
    // true for the link to nothing, whose target is absent.
    bool missing = true;
    EXPECT_EQ(ProfileFile::Read(special.path, &reason, &missing), std::nullopt);
    const bool dangling = special.kind == "link to nothing";
    EXPECT_EQ(reason, dangling                      ? "No such file or directory"
                      : special.kind == "oversized" ? "larger than 1 MiB"
                                                    : "not a regular file");
    EXPECT_EQ(missing, dangling);
    EXPECT_EQ(ProfileFile::Load(special.path).ReadValue("Devices", "Device Name"), std::nullopt);
  }
  const std::string largest = folder.File("largest.ini");
  // The two lines before the filler take 4 bytes each, hence the 8 subtracted to land exactly on
  // the limit. The semicolons form one long comment line. The temporary stream is closed at the
  // end of the statement, so the size read next is final.
  std::ofstream(largest) << "[A]\nk=1\n" << std::string(ProfileFile::MaxFileBytes - 8, ';');
  ASSERT_EQ(std::filesystem::file_size(largest), ProfileFile::MaxFileBytes);
  // A caller that does not want the reason may pass a null pointer.
  const std::optional<ProfileFile> read = ProfileFile::Read(largest, nullptr);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->ReadValue("A", "k"), "1");
}

// A save takes the name's place only where a regular file or nothing stands.
TEST(ProfileSaveRefuses, AnythingButARegularFileAndLeavesItAsItIs) {
  const ScratchFolder folder;
  ProfileFile file;
  file.WriteString("Capture", "NameOfFile", "x.csv");
  const std::vector<UnusualFile> specials = MakeUnusualFiles(folder.Path(), false);
  for (const UnusualFile& special : specials) {
    SCOPED_TRACE(special.kind);
    // Taken before the save and compared after it, so a refusal that had already altered or
    // replaced the thing would be noticed.
    const std::string before = Describe(special.path);
    std::string reason;
    EXPECT_FALSE(file.Save(special.path, &reason));
    EXPECT_EQ(reason, "not a regular file");
    EXPECT_EQ(Describe(special.path), before);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            std::ptrdiff_t(specials.size()))
      << "no temporary file is left behind";
}

}  // namespace
