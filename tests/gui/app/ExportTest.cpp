/*
 * Saves the oscilloscope picture by clicking on it, with the save dialog answered from a script,
 * and compares the file with what was shown. Set-up leaves the capture running with one buffer on
 * display, so there is a picture from the start. An answer must be queued before the click, since
 * the dialog opens and closes inside it. The Hold button carries the outcome: down while the
 * dialog is open, up after a save or a cancel, and still down after a failure.
 */
#include <QImageReader>

#include "app/ScopeImage.h"
#include "platform/ui/SpeedButton.h"
#include "tests/gui/app/SoundMeterFixture.h"
#include "tests/support/UnusualFiles.h"

namespace {

using audio::FramesPerBuffer;
using Kind = ScriptedPrompts::Kind;

class ExportTest : public SoundMeterFixture {
 protected:
  void SetUp() override {
    WriteSettings(Minimal);
    ASSERT_TRUE(Start());
    window->StartStopClick();
    Feed(4000);
  }
  // Gives every sample of both channels the same level, so feeding the opposite sign later gives
  // the display different data to draw.
  void Feed(int16_t level) {
    const std::vector<int16_t> frames(2 * FramesPerBuffer, level);
    ASSERT_TRUE(Device().Complete(frames.data(), FramesPerBuffer));
    Pump();
  }
  // The filter index counts from 1 in the order of the dialog's filter list: 1 is GIF, the first
  // entry, and 4 gives PNG, the last.
  void Answer(const std::string& name, int filterIndex) {
    prompts.QueueSaveFile(
        ui::SaveFileAnswer{QString::fromStdString((folder / name).string()), filterIndex});
  }
  QImage Picture() const { return window->Oscilloscope->Picture().Image(); }
};

TEST_F(ExportTest, ThePictureShownAtTheClickIsSavedAndTheDisplayRunsAgain) {
  // A deep copy, so that later drawing cannot alter the reference picture.
  const QImage shown = Picture().copy();
  Answer("scope", 4);  // no extension: the chosen entry's, PNG
  // While the dialog is open the display is held: a buffer changes the readouts only.
  prompts.SetWhileOpen([this](const ScriptedPrompts::Call& call) {
    // The hook gets other kinds of prompt too; only the save dialog should feed a buffer.
    if (call.kind != Kind::SaveFile) return;
    EXPECT_TRUE(window->Hold->Down());
    EXPECT_EQ(window->Hold->text(), "Release");
    Feed(-4000);
  });
  EXPECT_TRUE(window->Oscilloscope->ShowHint());
  window->Oscilloscope->Clicked();
  ASSERT_EQ(prompts.Calls().size(), 1u);
  const ui::SaveFileRequest& request = prompts.Calls()[0].request;
  EXPECT_EQ(request.fileName, "scope");
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_FALSE(request.overwritePrompt);
  EXPECT_TRUE(request.filter.startsWith("CompuServe GIF Image (*.gif)|*.gif|"));
  EXPECT_TRUE(request.filter.endsWith("|PNG Image (*.png)|*.png"));

  const QImage saved = QImageReader(QString::fromStdString((folder / "scope.png").string())).read();
  ASSERT_FALSE(saved.isNull());
  // QImage's comparison also looks at the pixel format, and a decoded file may come back in
  // another one, so it is converted first.
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown);
  EXPECT_FALSE(window->Hold->Down());
  EXPECT_EQ(window->Hold->text(), "Hold");
  EXPECT_EQ(window->Hold->FontColor(), QColor(0, 128, 0));
  EXPECT_TRUE(window->Oscilloscope->ShowHint());
  EXPECT_EQ(window->Oscilloscope->toolTip(), app::TSoundMeter::ScopeHint);
}

TEST_F(ExportTest, AHeldDisplayIsReleasedAfterTheSave) {
  window->Hold->click();
  const QImage frozen = Picture().copy();
  // Arrives while the display is held, so the saved file must still match the frozen picture.
  Feed(-4000);
  Answer("held.bmp", 1);
  window->Oscilloscope->Clicked();
  const QImage saved = QImageReader(QString::fromStdString((folder / "held.bmp").string())).read();
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), frozen);
  EXPECT_FALSE(window->Hold->Down());
}

TEST_F(ExportTest, ACancelWritesNothingAndReleasesHold) {
  // With no answer queued, the dialog counts as cancelled.
  window->Oscilloscope->Clicked();
  EXPECT_FALSE(std::filesystem::exists(folder / "scope.gif"));
  EXPECT_FALSE(window->Hold->Down());
  EXPECT_TRUE(window->Oscilloscope->ShowHint());
}

TEST_F(ExportTest, AFailedSaveShowsTheErrorAndLeavesTheDisplayHeld) {
  const std::pair<std::string, std::string> cases[] = {
      {"scope.xyz", "Unknown picture format: .xyz"},
      {"no-such-folder/scope.gif", ""},  // the system's reason
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    // Empties the record of calls, so that each round counts its own two: the save dialog, then
    // the error box.
    prompts = ScriptedPrompts();
    // The round before left Hold down; releasing it makes the check below prove that this failure
    // set it.
    window->Hold->SetDown(false);
    // Entry 1 is GIF, yet .xyz is refused: an extension in the name wins over the chosen entry.
    Answer(name, 1);
    window->Oscilloscope->Clicked();
    ASSERT_EQ(prompts.Calls().size(), 2u);
    EXPECT_EQ(prompts.Calls()[1].kind, Kind::Error);
    // The system's wording varies, so for an empty message only the box itself is checked.
    if (!message.empty()) {
      EXPECT_EQ(prompts.Calls()[1].text.toStdString(), message);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / name));
    EXPECT_TRUE(window->Hold->Down());
    EXPECT_EQ(window->Hold->text(), "Release");
    EXPECT_FALSE(window->Oscilloscope->ShowHint());
  }
}

// The window's export keeps to regular files: every other kind of name gets the error box
// naming it, stays as it was, and the display stays held as after any failed save.
TEST_F(ExportTest, ANameThatIsNoRegularFileGetsTheErrorBox) {
  for (const UnusualFile& special : MakeUnusualFiles(folder, false, ".bmp")) {
    SCOPED_TRACE(special.kind);
    // Taken before the click, to show afterwards that the refused name was neither replaced nor
    // written to.
    const std::string before = Describe(special.path);
    prompts = ScriptedPrompts();
    window->Hold->SetDown(false);
    prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(special.path), 3});
    window->Oscilloscope->Clicked();
    ASSERT_EQ(prompts.Calls().size(), 2u);
    EXPECT_EQ(prompts.Calls()[1].kind, Kind::Error);
    EXPECT_TRUE(prompts.Calls()[1].text.startsWith(QString::fromStdString(special.path) +
                                                   " is not a regular file"));
    EXPECT_EQ(Describe(special.path), before);
    EXPECT_TRUE(window->Hold->Down());
  }
}

}  // namespace
