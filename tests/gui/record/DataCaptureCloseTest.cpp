/*
 * Works the capture dialog through clicks, key presses and close requests, then compares the
 * settings file byte for byte with what the dialog should have left. Each test starts with its own
 * scratch folder and a prompt recorder, so a message box shows up as a recorded call. Building a
 * second dialog on the same path stands for the next run of the program, and only the file carries
 * values between the two. The later tests cover settings that cannot be written or read, names too
 * long to store, and the ways out of the dialog other than its button.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/RadioGroup.h"
#include "record/TDataCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/UnprivilegedFileAccess.h"

namespace {

using Kind = ScriptedPrompts::Kind;

class DataCaptureClose : public testing::Test {
 protected:
  // Each call reads the settings file afresh, so a call after a Close sees what that Close stored.
  std::unique_ptr<record::TDataCapture> Made() {
    return std::make_unique<record::TDataCapture>(settings_, &prompts_);
  }

  // Declared before settings_, whose initializer calls File() on it. The dialogs keep a pointer to
  // prompts_, and being locals of a test body they are gone before the fixture is.
  const ScratchFolder folder_;
  const std::string settings_ = folder_.File("Kalvinta.ini");
  ScriptedPrompts prompts_;
};

TEST_F(DataCaptureClose, EveryPeriodComesBackInTheNextRun) {
  for (int period = 0; period < 8; ++period) {
    {
      // The inner block destroys this dialog before the next one is made. Index 0 is also the
      // default, so rounds 1 to 7 are the ones that prove the storing.
      const auto dialog = Made();
      dialog->SamplingPeriod->Button(period)->click();
      dialog->Close->click();
      ASSERT_EQ(dialog->result(), QDialog::Accepted) << period;
    }
    const auto next = Made();
    // The file counts periods from 1 and the index from 0: index 0 is stored as SamplingPeriod=1,
    // index 7 as 8.
    EXPECT_EQ(next->SamplingPeriodIndex(), period);
  }
  EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(DataCaptureClose, StoresEveryValueAsTypedWithTheWordsItReadsBack) {
  {
    const auto dialog = Made();
    dialog->SamplingType->Button(record::TDataCapture::Continual)->click();
    dialog->NameOfFile->setText("/tmp/run.wav");
    dialog->CaptureTime->setText("2,5 min");
    dialog->TimeMeasure->Button(1)->click();
    dialog->Close->click();
  }
  // The two radio choices are stored as words with a blank before them, while the edit fields go
  // in exactly as typed, decimal comma and trailing unit included.
  EXPECT_EQ(ReadWholeFile(settings_),
            "[Capture]\nNameOfFile=/tmp/run.wav\nSamplingType= WAV\nCaptureTime=2,5 min\n"
            "SamplingPeriod=1\nTimeMeasure= min\n");
  const auto next = Made();
  EXPECT_EQ(next->RecordType(), record::TDataCapture::Continual);
  EXPECT_FALSE(next->SamplingPeriod->isEnabled());
  EXPECT_EQ(next->NameOfFile->text(), "/tmp/run.wav");
  EXPECT_EQ(next->CaptureTime->text(), "2,5 min");
  EXPECT_EQ(next->TimeMeasure->ItemIndex(), 1);
  // 2.5 is rounded to a whole number first, halves going to the even one, and multiplied by 60
  // afterwards: 2 * 60 = 120, not 150.
  EXPECT_EQ(next->CaptureSeconds(), 120u);
}

// Every Close writes every value again: the file must settle after the first one, the hand-set
// blanks of a key that is not the dialog's included.
TEST_F(DataCaptureClose, ClosingAgainAndAgainLeavesTheFileAsAfterTheFirstClose) {
  WriteWholeFile(settings_, "[Capture]\nSamplingType=  wav\nTimeMeasure =\tmin\nComment =  mine\n");
  Made()->Close->click();
  const std::string first = ReadWholeFile(settings_);
  // Keys already there keep their place and the blanks before the equals sign, and only what
  // follows it is normalised. Missing keys are appended after them.
  EXPECT_EQ(first,
            "[Capture]\nSamplingType= WAV\nTimeMeasure = min\nComment =  mine\n"
            "NameOfFile=captured.csv\nCaptureTime=1\nSamplingPeriod=1\n");
  // A writer that put its blank in front of the one already stored would lengthen the line at each
  // Close, which 49 further rounds make plain.
  for (int close = 2; close <= 50; ++close) Made()->Close->click();
  EXPECT_EQ(ReadWholeFile(settings_), first);
  EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(DataCaptureClose, StoresUnchangedAndUnusableValuesToo) {
  WriteWholeFile(settings_, "[Capture]\nSamplingType=csv\nTimeMeasure=S\n");
  const auto dialog = Made();
  dialog->NameOfFile->clear();
  dialog->CaptureTime->setText("never");
  dialog->Close->click();
  // Neither an empty name nor a time that is no number stops the Close or is swapped for a
  // default.
  EXPECT_EQ(ReadWholeFile(settings_),
            "[Capture]\nSamplingType= CSV\nTimeMeasure= s\nNameOfFile=\nCaptureTime=never\n"
            "SamplingPeriod=1\n");
}

TEST_F(DataCaptureClose, KeepsEveryOtherLineOfTheFile) {
  // Sections and keys match whatever their case. New keys must land inside the capture section,
  // before the blank line that parts it from the next one, and take over the CR LF line ends.
  WriteWholeFile(settings_,
      "; written by hand\r\n[Devices]\r\nDevice Name=USB Audio\r\nLineIn Name=Line\r\n\r\n"
      "[capture]\r\nnameoffile = old.csv\r\nComment=mine\r\n\r\n[Visible]\r\nClose=Konec\r\n");
  Made()->Close->click();
  EXPECT_EQ(ReadWholeFile(settings_),
            "; written by hand\r\n[Devices]\r\nDevice Name=USB Audio\r\nLineIn Name=Line\r\n\r\n"
            "[capture]\r\nnameoffile = old.csv\r\nComment=mine\r\nSamplingType= CSV\r\n"
            "CaptureTime=1\r\nSamplingPeriod=1\r\nTimeMeasure= s\r\n\r\n[Visible]\r\n"
            "Close=Konec\r\n");
}

// Settings that cannot be written never keep the user in the dialog: the box comes once, the
// dialog closes, and what the user set holds for the rest of the run.
TEST_F(DataCaptureClose, UnwritableSettingsGiveTheBoxOnceAndTheDialogCloses) {
  // The folder in this path does not exist, so the file cannot be created there.
  const std::string missingFolder = settings_ + ".d/Kalvinta.ini";
  record::TDataCapture dialog(missingFolder, &prompts_);
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    // Assigning to the same object empties the record of calls while the dialog's pointer to it
    // stays valid.
    prompts_ = ScriptedPrompts();
    dialog.show();
    // A different time in each round, so the second cannot pass on the value left by the first.
    dialog.CaptureTime->setText(escape ? "7" : "5");
    if (escape) {
      QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
      dialog.Close->click();
    }
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].kind, Kind::Error);
    EXPECT_EQ(prompts_.Calls()[0].text.toStdString(), "Unable to write to " + missingFolder);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CaptureSeconds(), escape ? 7u : 5u);
  }
}

// A settings file that is no regular file is neither waited on nor replaced.
TEST_F(DataCaptureClose, ASpecialSettingsFileIsLeftAsItIs) {
  // Opening a FIFO to read normally blocks until a writer comes, so a plain open in the
  // constructor would hang the test here.
  const std::string fifo = settings_ + ".fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  record::TDataCapture dialog(fifo, &prompts_);
  EXPECT_EQ(dialog.NameOfFile->text(), "captured.csv");
  dialog.show();
  dialog.Close->click();
  ASSERT_EQ(prompts_.Calls().size(), 1u);
  EXPECT_EQ(prompts_.Calls()[0].text.toStdString(), "Unable to write to " + fifo);
  EXPECT_FALSE(dialog.isVisible());
  struct stat info {};
  // Saving through a temporary file and a rename would have put a regular file at this path.
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The settings file keeps at most 2047 characters of a value: a longer file name would come
// back cut and send the next recording elsewhere, so it is refused, never cut.
TEST_F(DataCaptureClose, AFileNameTheSettingsCannotHoldIsRefused) {
  // The prefix "/tmp/" is 5 characters, so 2042 more make exactly 2047, and tooLong is 2048.
  const QString longest = "/tmp/" + QString(2047 - 5, 'n');
  const QString tooLong = longest + "x";
  record::TDataCapture dialog(settings_, &prompts_);
  dialog.show();

  dialog.NameOfFile->setText(tooLong);
  dialog.Close->click();
  ASSERT_EQ(prompts_.Calls().size(), 1u);
  EXPECT_EQ(prompts_.Calls()[0].kind, Kind::Error);
  EXPECT_TRUE(prompts_.Calls()[0].text.contains("longer than 2047 characters"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.NameOfFile->text(), tooLong);
  // The refusal comes before anything is written, so the other values are not stored either.
  EXPECT_EQ(ReadWholeFile(settings_), "");

  prompts_.QueueSaveFile(ui::SaveFileAnswer{tooLong, 1});
  dialog.Browse->click();
  // One error from Close, then the file prompt and the error that refuses its answer.
  EXPECT_EQ(prompts_.Calls().size(), 3u);
  EXPECT_EQ(prompts_.Calls().back().kind, Kind::Error);
  EXPECT_EQ(dialog.NameOfFile->text(), tooLong);

  dialog.NameOfFile->setText(longest);
  dialog.Close->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Made()->NameOfFile->text(), longest);
}

// The user may write the file and its folder but not read the file: saving would drop every
// line the dialog could not see.
TEST_F(DataCaptureClose, FileThatCannotBeReadIsLeftAsItIs) {
  const std::string text = "[Devices]\nDevice Name=USB Audio\n";
  WriteWholeFile(settings_, text);
  ASSERT_EQ(::chmod(settings_.c_str(), S_IWUSR), 0);
  {
    // Root reads a file whatever its mode, so the chmod alone would prove nothing in a run as
    // root.
    const UnprivilegedFileAccess user(folder_.Path());
    ASSERT_TRUE(user.Ready());
    Made()->Close->click();
  }
  ASSERT_EQ(prompts_.Calls().size(), 1u);
  EXPECT_EQ(prompts_.Calls()[0].text.toStdString(), "Unable to write to " + settings_);
  // Read permission has to come back before the test itself can compare the text.
  ASSERT_EQ(::chmod(settings_.c_str(), S_IRUSR | S_IWUSR), 0);
  EXPECT_EQ(ReadWholeFile(settings_), text);
}

TEST_F(DataCaptureClose, EscapeAndTheWindowManagerLeaveThroughClose) {
  record::TDataCapture dialog(settings_, &prompts_);
  dialog.show();
  dialog.CaptureTime->setText("5");
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  // QDialog's own handling of Escape would reject; the Accepted result shows that the key took the
  // path of the Close button.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_NE(ReadWholeFile(settings_).find("CaptureTime=5\n"), std::string::npos);

  dialog.show();
  dialog.CaptureTime->setText("6");
  // close() sends the same close event that a window manager's request leads to.
  EXPECT_TRUE(dialog.close());
  EXPECT_NE(ReadWholeFile(settings_).find("CaptureTime=6\n"), std::string::npos);
}

// In a QDialog, Return normally clicks the default button, and push buttons are auto-default
// unless told otherwise. A click on Browse would leave a recorded prompt, one on Close a written
// file.
TEST_F(DataCaptureClose, ReturnInAnEditFieldNeitherBrowsesNorCloses) {
  record::TDataCapture dialog(settings_, &prompts_);
  dialog.show();
  for (QLineEdit* edit : {dialog.NameOfFile, dialog.CaptureTime}) {
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
  }
  EXPECT_TRUE(prompts_.Calls().empty());
  EXPECT_EQ(ReadWholeFile(settings_), "");
}

}  // namespace
