// The devices last chosen, kept in the user's state folder. The input of the device box is
// taken at the next start when the settings name the generator and the input is still there; a
// device named in the settings wins, and the settings file is never written for it. The
// generator's output is the one its window opens on while it is there, without playing.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/GeneratorWindow.h"
#include "app/LastChoice.h"
#include "app/OutputBox.h"
#include "platform/waveout/OutputList.h"
#include "platform/waveout/null/NullOutput.h"
#include "tests/gui/app/SoundMeterFixture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedOutput.h"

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
  EXPECT_EQ(app::LastChoice(lastInputPath).Read(), "Card");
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
    ASSERT_TRUE(app::LastChoice(lastInputPath).Write(c.kept, nullptr));
    ASSERT_TRUE(Start());
    EXPECT_EQ(window->WaveInDevices->currentText(), c.started);
    window.reset();
  }
}

TEST(LastChoicePath, FollowsTheStateFolderOfTheEnvironment) {
  EXPECT_EQ(app::LastChoice::PathFrom("/state", "/home/u", app::LastChoice::Input),
            "/state/kalvinta/last-input");
  EXPECT_EQ(app::LastChoice::PathFrom(nullptr, "/home/u", app::LastChoice::Output),
            "/home/u/.local/state/kalvinta/last-output");
  EXPECT_EQ(app::LastChoice::PathFrom("relative", "/home/u", app::LastChoice::Input),
            "/home/u/.local/state/kalvinta/last-input");
  EXPECT_EQ(app::LastChoice::PathFrom(nullptr, nullptr, app::LastChoice::Input), "");
}

bool Capturing() { return true; }

// "None" first, as the program lists them, then a device that plays.
ScriptedOutputBackend* scripted = nullptr;
std::unique_ptr<waveout::WaveOutBackend> TwoOutputs() {
  auto outputs = std::make_unique<waveout::OutputList>();
  outputs->Add(std::make_unique<waveout::NullOutputBackend>());
  auto device = std::make_unique<ScriptedOutputBackend>();
  scripted = device.get();
  outputs->Add(std::move(device));
  return outputs;
}

TEST(LastOutput, TheGeneratorOpensOnTheOutputLastChosenWithoutPlaying) {
  ScratchFolder folder;
  const std::string settings = folder.File("Kalvinta.ini");
  const std::string kept = folder.File("state/kalvinta/last-output");
  {
    app::GeneratorWindow window(TwoOutputs, Capturing, settings, kept, '.');
    EXPECT_EQ(window.Output->currentText(), "None") << "nothing kept yet";
    QTest::keyClick(window.Output, Qt::Key_Down);  // as the user chooses
    ASSERT_EQ(window.Output->currentText(), "Scripted output");
  }
  EXPECT_EQ(app::LastChoice(kept).Read(), "Scripted output");

  app::GeneratorWindow again(TwoOutputs, Capturing, settings, kept, '.');
  EXPECT_EQ(again.Output->currentText(), "Scripted output");
  EXPECT_FALSE(again.Playing());
  EXPECT_EQ(scripted->Opened(), nullptr) << "nothing opened before Start";
  EXPECT_EQ(again.StartStop->text(), "Start");

  ASSERT_TRUE(app::LastChoice(kept).Write("USB Headset", nullptr));
  app::GeneratorWindow gone(TwoOutputs, Capturing, settings, kept, '.');
  EXPECT_EQ(gone.Output->currentText(), "None") << "an output that is not there any more";
}

TEST(LastOutput, AChoiceThatCannotBeKeptIsSaidAndStillPlays) {
  ScratchFolder folder;
  // Under a file, where no folder can be made.
  const std::string settings = folder.File("Kalvinta.ini");
  ASSERT_TRUE(app::LastChoice(settings).Write("a file", nullptr));
  app::GeneratorWindow window(TwoOutputs, Capturing, settings, settings + "/kalvinta/last-output",
                              '.');
  QTest::keyClick(window.Output, Qt::Key_Down);
  EXPECT_TRUE(window.State->text().startsWith("The output chosen could not be kept"))
      << window.State->text().toStdString();
  window.StartStop->click();
  EXPECT_TRUE(window.Playing());
  EXPECT_NE(scripted->Opened(), nullptr);
}

}  // namespace
