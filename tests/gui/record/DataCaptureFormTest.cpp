/*
 * Checks what the capture dialog shows and computes from a given settings file, mostly without
 * closing it. The fixture writes the text of a case to a scratch file and builds the dialog on it,
 * and the tables of cases then pin how stored words and numbers turn into choices, seconds and
 * enabled controls. Other tests fix the layout, the Tab order, the captions and what Browse hands
 * to the file prompt. The limits and roundings in the tables are rules that settings files written
 * by hand depend on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/RadioGroup.h"
#include "record/TDataCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompts.h"

namespace {

class DataCaptureForm : public testing::Test {
 protected:
  // A dialog made from a settings file holding text.
  std::unique_ptr<record::TDataCapture> Made(std::string_view text) {
    // The whole file is replaced each time, so no key from an earlier case in a loop reaches the
    // next one.
    WriteWholeFile(settings_, text);
    return std::make_unique<record::TDataCapture>(settings_, &prompts_);
  }
  // Puts the lines under the section the dialog reads its stored values from; captions come from
  // the section Visible instead.
  std::unique_ptr<record::TDataCapture> MadeWithCapture(const std::string& lines) {
    return Made("[Capture]\n" + lines + "\n");
  }

  const ScratchFolder folder_;
  const std::string settings_ = folder_.File("Kalvinta.ini");
  ScriptedPrompts prompts_;
};

QStringList EntryTexts(const ui::RadioGroup& group) {
  QStringList texts;
  for (int i = 0; i < group.Count(); ++i) texts << group.Button(i)->text();
  return texts;
}

TEST_F(DataCaptureForm, FirstStartWithoutSettingsFileShowsTheDefaults) {
  // No test code has written settings_ at this point, so every value below is a built-in default.
  const record::TDataCapture dialog(settings_, &prompts_);
  EXPECT_EQ(dialog.NameOfFile->text(), "captured.csv");
  EXPECT_EQ(dialog.RecordType(), record::TDataCapture::Sampled);
  EXPECT_TRUE(dialog.SamplingPeriod->isEnabled());
  EXPECT_EQ(dialog.CaptureTime->text(), "1");
  EXPECT_EQ(dialog.TimeMeasure->ItemIndex(), 0);
  EXPECT_EQ(dialog.SamplingPeriodIndex(), 0);
  // Index 0 is the entry "1/4 s", hence 250 ms.
  EXPECT_EQ(dialog.SamplingIntervalMs(), 250u);
  EXPECT_EQ(dialog.CaptureSeconds(), 1u);

  EXPECT_EQ(dialog.windowTitle(), "Data capture definition");
  EXPECT_EQ(dialog.SamplingType->title(), "Record type:");
  EXPECT_EQ(EntryTexts(*dialog.SamplingType),
            QStringList({"continual (WAV file)", "sampled (CSV file)"}));
  EXPECT_EQ(dialog.SamplingPeriod->title(), "Sampling period:");
  EXPECT_EQ(EntryTexts(*dialog.SamplingPeriod),
            QStringList({"1/4 s", "1/2 s", "1 s", "15 s", "1 min.", "5 min.", "15 min.", "1 h."}));
  EXPECT_EQ(dialog.TimeMeasure->title(), "");
  EXPECT_EQ(EntryTexts(*dialog.TimeMeasure), QStringList({"s", "min"}));
  EXPECT_EQ(dialog.CaptureTimeLabel->text(), "Capturing time:");
  EXPECT_EQ(dialog.NameOfFileLabel->text(), "File name:");
  EXPECT_EQ(dialog.Browse->text(), "Browse");
  EXPECT_EQ(dialog.Close->text(), "Close");
  EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(DataCaptureForm, ControlsSitWhereTheFormPutsThem) {
  record::TDataCapture dialog(settings_, &prompts_);
  dialog.show();
  EXPECT_EQ(dialog.size(), QSize(440, 118));
  // Equal minimum and maximum sizes keep the user from resizing the dialog, which the fixed places
  // below rely on.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
  // The frame is centred, not the contents, and within the area that panels and docks leave free.
  EXPECT_EQ(dialog.frameGeometry().center(), dialog.screen()->availableGeometry().center());

  // Left, top, width and height in the dialog's coordinates. The edges line up: 8 + 129 and 88 +
  // 49 both end at 137, and 144 + 289 and 368 + 65 both end at 433.
  const std::vector<std::pair<QWidget*, QRect>> places = {
      {dialog.SamplingType, {8, 8, 129, 57}},  {dialog.SamplingPeriod, {144, 8, 289, 57}},
      {dialog.TimeMeasure, {88, 64, 49, 49}},  {dialog.CaptureTime, {8, 88, 73, 21}},
      {dialog.NameOfFile, {144, 88, 145, 21}}, {dialog.Browse, {296, 88, 65, 25}},
      {dialog.Close, {368, 88, 65, 25}},
  };
  for (const auto& [control, place] : places) {
    EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
  }
  // QRect::bottom() is the last row inside the rectangle, so being less than y means label and
  // field share no row.
  EXPECT_LT(dialog.CaptureTimeLabel->geometry().bottom(), dialog.CaptureTime->y());
  EXPECT_LT(dialog.NameOfFileLabel->geometry().bottom(), dialog.NameOfFile->y());

  // Four columns of two: the entries run down each column, every one inside the frame.
  const ui::RadioGroup& periods = *dialog.SamplingPeriod;
  for (int i = 0; i < periods.Count(); ++i) {
    // A child's geometry is relative to its parent, the same coordinates as the group's rect().
    const QRect entry = periods.Button(i)->geometry();
    EXPECT_TRUE(periods.rect().contains(entry)) << i;
    // Odd entries lie under the one before them, and even ones after 0 start a new column: entry 1
    // is below 0, entry 2 is to the right of 1.
    if (i % 2 == 1) {
      EXPECT_EQ(entry.x(), periods.Button(i - 1)->x());
      EXPECT_GT(entry.y(), periods.Button(i - 1)->geometry().bottom());
    } else if (i > 0) {
      EXPECT_GT(entry.x(), periods.Button(i - 1)->geometry().right());
    }
  }
}

// The control that holds the keyboard focus, radio groups counted as one.
QWidget* FocusedControl() {
  // Focus inside a group sits on one of its radio buttons, so the parent is returned to compare
  // with. The result is null when nothing has the focus.
  QWidget* focus = QApplication::focusWidget();
  if (focus && qobject_cast<ui::RadioGroup*>(focus->parentWidget())) return focus->parentWidget();
  return focus;
}

TEST_F(DataCaptureForm, TabGoesThroughTheControlsInTheFormsOrder) {
  record::TDataCapture dialog(settings_, &prompts_);
  dialog.show();
  // QApplication::focusWidget() is null until the window is active, and the key clicks below need
  // a widget to go to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(FocusedControl(), dialog.SamplingType);

  // Starts after SamplingType, which has the focus on opening, and ends with it, so seven Tabs
  // close the circle.
  const std::vector<QWidget*> order = {
      dialog.NameOfFile,  dialog.Browse,      dialog.SamplingPeriod, dialog.Close,
      dialog.TimeMeasure, dialog.CaptureTime, dialog.SamplingType};
  for (QWidget* expected : order) {
    // The key goes to whichever widget has the focus now, so a group that took more than one Tab
    // would put the rest of the order out of step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), expected) << expected->objectName().toStdString();
  }
}

TEST_F(DataCaptureForm, StoredRecordTypeIsContinualOnlyForTheWordWav) {
  // Case, a leading blank and surrounding quotes do not count, but the whole word must match:
  // "WAVE" and "wav file" are sampled, as is an empty value.
  const std::vector<std::pair<std::string, int>> cases = {
      {"WAV", record::TDataCapture::Continual},    {"wav", record::TDataCapture::Continual},
      {" WAV", record::TDataCapture::Continual},   {"\"Wav\"", record::TDataCapture::Continual},
      {"CSV", record::TDataCapture::Sampled},      {"WAVE", record::TDataCapture::Sampled},
      {"wav file", record::TDataCapture::Sampled}, {"", record::TDataCapture::Sampled},
      {"0", record::TDataCapture::Sampled},
  };
  for (const auto& [stored, type] : cases) {
    const auto dialog = MadeWithCapture("SamplingType=" + stored);
    EXPECT_EQ(dialog->RecordType(), type) << stored;
    EXPECT_EQ(dialog->SamplingPeriod->isEnabled(), type == record::TDataCapture::Sampled) << stored;
  }
}

TEST_F(DataCaptureForm, StoredTimeMeasureIsSecondsOnlyForTheWordS) {
  // The fallback is minutes here, even for an empty value, whereas a file without the key gives
  // seconds.
  const std::vector<std::pair<std::string, int>> cases = {
      {"s", 0}, {"S", 0}, {" s", 0}, {"min", 1}, {"sec", 1}, {"", 1}, {"m", 1},
  };
  for (const auto& [stored, index] : cases) {
    const auto dialog = MadeWithCapture("CaptureTime=10\nTimeMeasure=" + stored);
    EXPECT_EQ(dialog->TimeMeasure->ItemIndex(), index) << stored;
    // The stored time of 10 tells the units apart: 10 s, or 10 * 60 = 600 s.
    EXPECT_EQ(dialog->CaptureSeconds(), index == 0 ? 10u : 600u) << stored;
  }
}

TEST_F(DataCaptureForm, StoredSamplingPeriodSelectsItsEntry) {
  // Stored numbers count from 1, so "3" is index 2. Above 8 the choice falls to index 6, "15
  // min.", not to the last entry. Zero and below give index 2, "1 s". Text that is no whole number
  // gives index 0, so "2.5" is not cut to 2.
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 0}, {"3", 2},  {"7", 6}, {"8", 7},   {"9", 6},     {"1000", 6},
      {"0", 2}, {"-4", 2}, {"", 0},  {"2.5", 0}, {"three", 0},
  };
  for (const auto& [stored, index] : cases) {
    const auto dialog = MadeWithCapture("SamplingPeriod=" + stored);
    EXPECT_EQ(dialog->SamplingPeriodIndex(), index) << stored;
  }
}

TEST_F(DataCaptureForm, StoredFileNameStaysUntilARecordTypeIsClicked) {
  // The name ends in .csv while the type is WAV: loading must leave such a pair alone.
  const auto dialog =
      MadeWithCapture("NameOfFile=/home/user/measured/run 1.csv\nSamplingType= WAV");
  EXPECT_EQ(dialog->NameOfFile->text(), "/home/user/measured/run 1.csv");
  EXPECT_EQ(dialog->FileName(), "/home/user/measured/run 1.csv");
  EXPECT_FALSE(dialog->SamplingPeriod->isEnabled());

  // A click on a type replaces the name with that type's default, and below even a name just typed
  // is lost this way.
  dialog->SamplingType->Button(record::TDataCapture::Sampled)->click();
  EXPECT_EQ(dialog->NameOfFile->text(), "captured.csv");
  EXPECT_TRUE(dialog->SamplingPeriod->isEnabled());

  dialog->NameOfFile->setText("mine.txt");
  dialog->SamplingType->Button(record::TDataCapture::Continual)->click();
  EXPECT_EQ(dialog->NameOfFile->text(), "captured.wav");
  EXPECT_FALSE(dialog->SamplingPeriod->isEnabled());
  EXPECT_EQ(dialog->RecordType(), record::TDataCapture::Continual);
}

TEST_F(DataCaptureForm, ConfiguredCaptionsKeepTheMeaningOfTheEntries) {
  // The two type captions are swapped on purpose, so code that judged the type by its caption
  // would get it wrong.
  const auto dialog = Made(
      "[Visible]\nDataCaptureDef=Definice\nRecordType=Typ:\nTypeContinual=sampled\n"
      "TypeSampled=continual\nCapturingTime=Doba:\nSamplingPeriod=Perioda:\nFileName=Soubor:\n"
      "Browse=Hledat\nClose=Zavrit\n"
      "[Capture]\nSamplingType=WAV\nSamplingPeriod=4\n");
  EXPECT_EQ(dialog->windowTitle(), "Definice");
  EXPECT_EQ(dialog->SamplingType->title(), "Typ:");
  EXPECT_EQ(EntryTexts(*dialog->SamplingType), QStringList({"sampled", "continual"}));
  EXPECT_EQ(dialog->CaptureTimeLabel->text(), "Doba:");
  EXPECT_EQ(dialog->SamplingPeriod->title(), "Perioda:");
  EXPECT_EQ(dialog->NameOfFileLabel->text(), "Soubor:");
  EXPECT_EQ(dialog->Browse->text(), "Hledat");
  EXPECT_EQ(dialog->Close->text(), "Zavrit");
  // The key SamplingPeriod of section Visible is a caption, not the stored period.
  EXPECT_EQ(dialog->SamplingPeriodIndex(), 3);
  // The period entries keep their built-in texts; only the group's title is taken from the file.
  EXPECT_EQ(EntryTexts(*dialog->SamplingPeriod).front(), "1/4 s");

  // The first entry is the WAV recording, whatever it is called.
  EXPECT_EQ(dialog->RecordType(), record::TDataCapture::Continual);
  EXPECT_TRUE(dialog->SamplingType->Button(record::TDataCapture::Continual)->isChecked());
  // This entry is checked already, yet the name changes from the default "captured.csv". The
  // dialog answers the click itself, not a change of selection.
  dialog->SamplingType->Button(record::TDataCapture::Continual)->click();
  EXPECT_EQ(dialog->NameOfFile->text(), "captured.wav");
}

TEST_F(DataCaptureForm, CaptureTimeTextsGiveWholeSeconds) {
  struct Case {
    const char* text;
    int unit;
    uint32_t seconds;
  };
  // Comma and point both work as the decimal sign, and halves round to the even number: 2.5 gives
  // 2, 3.5 gives 4. The number is then held within 1 to 9999, so "0.4" gives 1, and a minus sign
  // is ignored. The unit comes last: 12000 min is cut to 9999, and 9999 * 60 = 599940.
  const std::vector<Case> cases = {
      {"1,5", 0, 2}, {"2.5", 0, 2},  {"3.5", 0, 4},        {"0.4", 0, 1},
      {".5", 0, 1},  {"", 0, 1},     {"12000", 0, 9999},   {"abc", 0, 1},
      {"-5", 0, 5},  {"10", 1, 600}, {"12000", 1, 599940},
  };
  // One dialog serves all cases, since each round sets both the text and the unit.
  record::TDataCapture dialog(settings_, &prompts_);
  for (const Case& c : cases) {
    dialog.CaptureTime->setText(c.text);
    dialog.TimeMeasure->Button(c.unit)->click();
    EXPECT_EQ(dialog.CaptureSeconds(), c.seconds) << c.text << " unit " << c.unit;
  }
}

TEST_F(DataCaptureForm, BrowseTakesTheChosenPathAndOffersItNextTime) {
  record::TDataCapture dialog(settings_, &prompts_);
  dialog.NameOfFile->setText("typed.csv");
  // The one queued answer is used up by the first Browse, which leaves the second without any.
  prompts_.QueueSaveFile(ui::SaveFileAnswer{"/data/first.wav", 1});
  dialog.Browse->click();
  EXPECT_EQ(dialog.NameOfFile->text(), "/data/first.wav");

  dialog.NameOfFile->setText("typed again.csv");
  dialog.Browse->click();  // cancelled
  // A cancelled prompt leaves the typed text alone.
  EXPECT_EQ(dialog.NameOfFile->text(), "typed again.csv");

  ASSERT_EQ(prompts_.Calls().size(), 2u);
  const ui::SaveFileRequest& first = prompts_.Calls()[0].request;
  // The name typed in the field is not offered; before a first choice the prompt starts empty.
  EXPECT_EQ(first.fileName, "");
  EXPECT_EQ(first.filter, "");
  EXPECT_EQ(first.defaultExtension, "");
  EXPECT_FALSE(first.overwritePrompt);
  // What is offered is the last path chosen through Browse, although the field said "typed
  // again.csv" by then.
  EXPECT_EQ(prompts_.Calls()[1].request.fileName, "/data/first.wav");
}

}  // namespace
