#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile/ProfileFile.h"
#include "settings/Settings.h"
#include "settings/SettingsLocation.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(UserSettingsPath, FollowsTheXdgBaseDirectoryRules) {
  struct Case {
    const char* configHome;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/xdg", "/home/u", "/xdg/kalvinta/Kalvinta.ini"},
      {nullptr, "/home/u", "/home/u/.config/kalvinta/Kalvinta.ini"},
      {"", "/home/u", "/home/u/.config/kalvinta/Kalvinta.ini"},
      // A relative XDG_CONFIG_HOME is to be ignored: it would move with the current folder.
      {"xdg", "/home/u", "/home/u/.config/kalvinta/Kalvinta.ini"},
      {"/xdg", nullptr, "/xdg/kalvinta/Kalvinta.ini"},
      {nullptr, nullptr, ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.configHome ? c.configHome : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(settings::UserSettingsPath(c.configHome, c.home), c.expected);
  }
}

// A program folder and a per-user folder, each empty at first.
class SettingsPlaces : public testing::Test {
 protected:
  SettingsPlaces() { fs::create_directories(programFolder); }
  void Put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  ScratchFolder scratch;
  const std::string programFolder = scratch.File("bin");
  const std::string beside = scratch.File("bin/Kalvinta.ini");
  const std::string user = scratch.File("config/kalvinta/Kalvinta.ini");
};

TEST_F(SettingsPlaces, APortableFileBesideTheProgramComesBeforeThePerUserOne) {
  EXPECT_EQ(settings::FindSettingsFile(programFolder, user), user);
  Put(user, "[Devices]\n");
  EXPECT_EQ(settings::FindSettingsFile(programFolder, user), user);
  Put(beside, "[Devices]\n");
  EXPECT_EQ(settings::FindSettingsFile(programFolder, user), beside);

  // The program uses the portable file as it is, and makes no per-user file beside it.
  fs::remove(user);
  const settings::SettingsFileInUse use = settings::UseSettingsFile(programFolder, user);
  EXPECT_EQ(use.Path, beside);
  EXPECT_FALSE(use.Created);
  EXPECT_EQ(use.Error, "");
  EXPECT_FALSE(fs::exists(user));
}

TEST_F(SettingsPlaces, TheFirstStartWritesTheInstalledDefaultWithItsFolders) {
  const settings::SettingsFileInUse use = settings::UseSettingsFile(programFolder, user);
  EXPECT_EQ(use.Path, user);
  EXPECT_TRUE(use.Created);
  EXPECT_EQ(use.Error, "");
  const std::string installed = ReadWholeFile(KALVINTA_DEFAULT_INI);
  ASSERT_FALSE(installed.empty());
  EXPECT_EQ(ReadWholeFile(user), installed);
  // What it writes starts the instrument on the signal generator.
  const settings::Settings settings = settings::ReadSettings(profile::ProfileFile::Load(user), '.');
  EXPECT_EQ(settings.DeviceName, "Signal generator");
  EXPECT_NE(settings.LineInName, settings::NotConfigured);
}

TEST_F(SettingsPlaces, AFileThatIsThereIsNeverWritten) {
  // A calibration the user made, and a file that lacks the device names: both stay as they are
  // (the second then stops the start with the not-configured message).
  for (const std::string text : {"[Calibration]\nMaxVoltage=2.5\n", ""}) {
    Put(user, text);
    const settings::SettingsFileInUse use = settings::UseSettingsFile(programFolder, user);
    EXPECT_EQ(use.Path, user);
    EXPECT_FALSE(use.Created);
    EXPECT_EQ(use.Error, "");
    EXPECT_EQ(ReadWholeFile(user), text);
  }
}

TEST_F(SettingsPlaces, SaysWhyThePerUserFileCannotBeMade) {
  // A file stands where the settings folder would go.
  Put(scratch.File("config/kalvinta"), "not a folder");
  const settings::SettingsFileInUse blocked = settings::UseSettingsFile(programFolder, user);
  EXPECT_EQ(blocked.Path, user);
  EXPECT_FALSE(blocked.Created);
  EXPECT_NE(blocked.Error.find(scratch.File("config/kalvinta")), std::string::npos)
      << blocked.Error;

  // Neither XDG_CONFIG_HOME nor HOME: no place at all.
  const settings::SettingsFileInUse nowhere = settings::UseSettingsFile(programFolder, "");
  EXPECT_FALSE(nowhere.Created);
  EXPECT_NE(nowhere.Error, "");
}

}  // namespace
