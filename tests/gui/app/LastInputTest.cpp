// The input last chosen in the device box: kept in the user's state folder, taken at the next
// start when the settings name the generator and the input is still there; a device named in the
// settings wins, and the settings file is never written for it.
#include <QComboBox>

#include "app/LastInput.h"
#include "tests/gui/app/SoundMeterFixture.h"

namespace {

class LastInputTest : public SoundMeterFixture {
 protected:
  void SetUp() override {
    lastInputPath = (folder / "state/kalvinta/last-input").string();
    cardLines = {"Line In"};  // both inputs have the line the settings name
  }
  static constexpr const char* OnGenerator =
      "[Devices]\nDevice Name=Signal generator\nLineIn Name=Line In\n";
};

TEST_F(LastInputTest, AChoiceInTheBoxIsTheInputOfTheNextStart) {
  WriteSettings(OnGenerator);
  ASSERT_TRUE(Start());
  EXPECT_EQ(window->WaveInDevices->currentText(), "Signal generator") << "nothing kept yet";
  window->WaveInDevices->setCurrentIndex(window->WaveInDevices->findText("Card"));
  window->WaveInDevicesChange();
  EXPECT_EQ(LastInput(lastInputPath).Read(), "Card");
  EXPECT_EQ(ReadWholeFile((folder / "Kalvinta.ini").string()), OnGenerator);

  window.reset();
  ASSERT_TRUE(Start());
  EXPECT_EQ(window->WaveInDevices->currentText(), "Card");
  EXPECT_EQ(window->Session().Engine().SelectedDevice(), 0u);
}

TEST_F(LastInputTest, AnInputThatIsGoneOrADeviceNamedInTheSettingsIsNotReplaced) {
  struct Case {
    const char* name;
    const char* settings;
    const char* kept;
    const char* started;
  };
  const Case cases[] = {
      {"the kept input is gone", OnGenerator, "USB Microphone", "Signal generator"},
      {"a device named in the settings",
       "[Devices]\nDevice Name=Card\nLineIn Name=Line In\n", "Signal generator", "Card"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.settings);
    ASSERT_TRUE(LastInput(lastInputPath).Write(c.kept, nullptr));
    ASSERT_TRUE(Start());
    EXPECT_EQ(window->WaveInDevices->currentText(), c.started);
    window.reset();
  }
}

TEST(LastInputPath, FollowsTheStateFolderOfTheEnvironment) {
  EXPECT_EQ(LastInput::PathFrom("/state", "/home/u"), "/state/kalvinta/last-input");
  EXPECT_EQ(LastInput::PathFrom(nullptr, "/home/u"), "/home/u/.local/state/kalvinta/last-input");
  EXPECT_EQ(LastInput::PathFrom("relative", "/home/u"),
            "/home/u/.local/state/kalvinta/last-input");
  EXPECT_EQ(LastInput::PathFrom(nullptr, nullptr), "");
}

}  // namespace
