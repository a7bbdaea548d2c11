/*
 * Answers real Qt message and file boxes without a user. A prompt does not return until its box
 * closes, so each test first creates a ModalDriver, whose timer keeps firing while the box is
 * open, finds it and passes it to the test's callback. The test then checks what the callback saw
 * in the open box, what the prompt returned, or both. Without a driver in place before the call,
 * nothing would close the box.
 */
#include "platform/ui/QtPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "tests/support/ScratchFolder.h"

using namespace ui;
namespace {

const char kPictureFilter[] =
    "CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp";

// While alive, hands every modal box that opens to act, once. act closes the box as a user
// would and returns true, or returns false for a box it did not expect, which fails the test
// and is closed here so that the prompt still returns.
class ModalDriver {
 public:
  explicit ModalDriver(std::function<bool(QWidget&)> act) {
    QObject::connect(&timer_, &QTimer::timeout, [this, act] {
      QWidget* box = QApplication::activeModalWidget();
      // A box stays active over many ticks while its queued answer waits, so last_ keeps it from
      // being answered twice.
      if (box == nullptr || box == last_) return;
      last_ = box;
      // Queued, so that this timer is free again for a box that act itself opens: Qt never
      // fires a timer inside its own timeout.
      QMetaObject::invokeMethod(
          box,
          [act, box] {
            // The box is also the receiver of the queued call, so Qt drops the call if the box is
            // destroyed before it runs.
            if (act(*box)) return;
            ADD_FAILURE() << "unexpected box " << box->metaObject()->className();
            box->close();
          },
          Qt::QueuedConnection);
    });
    timer_.start(5);
  }

 private:
  QTimer timer_;
  // Turns null when the box is destroyed, so a later box at the same address still counts as new.
  QPointer<QWidget> last_;
};

// Gives false for another kind of box or a missing button, which ModalDriver turns into a test
// failure.
bool Press(QWidget& box, QMessageBox::StandardButton which) {
  auto* messageBox = qobject_cast<QMessageBox*>(&box);
  if (messageBox == nullptr || messageBox->button(which) == nullptr) return false;
  messageBox->button(which)->click();
  return true;
}

TEST(QtPrompts, BoxesCarryTextIconAndTitle) {
  // The display name is application-wide, and Message and Error show it as their title; Confirm
  // has a title of its own.
  QApplication::setApplicationDisplayName("Kalvinta and Devidozava");
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  } seen;
  // One driver serves all three prompts: each new box overwrites seen, so the checks must come
  // before the next prompt.
  ModalDriver driver([&](QWidget& box) {
    auto* messageBox = qobject_cast<QMessageBox*>(&box);
    if (messageBox == nullptr) return false;
    seen = {messageBox->windowTitle(), messageBox->text(), messageBox->icon()};
    return Press(box, QMessageBox::Ok);
  });
  QtPrompts prompts(nullptr);

  prompts.Message("Device not configured");
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_EQ(seen.title, "Kalvinta and Devidozava");
  EXPECT_EQ(seen.text, "Device not configured");

  prompts.Error("Disk full");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.title, "Kalvinta and Devidozava");
  EXPECT_EQ(seen.text, "Disk full");

  prompts.Confirm("Proceed?");
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  EXPECT_EQ(seen.title, "Confirm");
}

TEST(QtPrompts, ConfirmIsTrueOnlyOnOk) {
  for (auto [button, expected] : {std::pair{QMessageBox::Ok, true},
                                  std::pair{QMessageBox::Cancel, false}}) {
    // The binding is copied into a variable of the lambda's own, as a structured binding cannot be
    // captured plainly before C++20. The driver lives for one pass, so each box meets only its own
    // answer.
    ModalDriver driver([button = button](QWidget& box) { return Press(box, button); });
    EXPECT_EQ(QtPrompts(nullptr).Confirm("Proceed?"), expected);
  }
}

// The question before a step that cannot be undone: its default, the answer of Enter, is No.
TEST(QtPrompts, AskIsTrueOnlyOnYesAndDefaultsToNo) {
  QApplication::setApplicationDisplayName("Kalvinta and Devidozava");
  for (auto [button, expected] : {std::pair{QMessageBox::Yes, true},
                                  std::pair{QMessageBox::No, false}}) {
    ModalDriver driver([button = button](QWidget& box) { return Press(box, button); });
    EXPECT_EQ(QtPrompts(nullptr).Ask("Replace it?"), expected);
  }
  QString title;
  // The drivers of the loop are gone by now, so this one alone answers. Clicking the default
  // button stands for Enter, and a box without a default fails the test.
  ModalDriver enter([&title](QWidget& box) {
    auto* messageBox = qobject_cast<QMessageBox*>(&box);
    if (messageBox == nullptr || messageBox->defaultButton() == nullptr) return false;
    title = messageBox->windowTitle();
    messageBox->defaultButton()->click();
    return true;
  });
  EXPECT_FALSE(QtPrompts(nullptr).Ask("Replace it?"));
  EXPECT_EQ(title, "Kalvinta and Devidozava");
}

class QtPromptsSaveFile : public testing::Test {
 protected:
  // The name is a full path without a suffix, which the dialog has to split into folder and name.
  // The filter index counts from 1, so 1 opens on the GIF entry.
  SaveFileRequest PictureRequest() const {
    return {"", InFolder("scope"), kPictureFilter, 1, "*.bmp", false};
  }
  QString InFolder(const char* name) const { return QString::fromStdString(folder_.File(name)); }
  // Types the name and presses Save, as a user would.
  static void SaveAs(QFileDialog& dialog, const QString& name) {
    // These are the object names inside Qt's own file dialog; a native dialog would not have these
    // children and findChild would give null.
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name);
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
  }

  const ScratchFolder folder_;
  QtPrompts prompts_{nullptr};
};

TEST_F(QtPromptsSaveFile, OpensAsAskedAndReturnsNameWithSuffixAndFilterIndex) {
  QString openFilter, openName, openFolder;
  ModalDriver driver([&](QWidget& box) {
    auto* dialog = qobject_cast<QFileDialog*>(&box);
    if (dialog == nullptr) return false;
    // Read before the filter and the name are changed below, which would overwrite what the dialog
    // opened with.
    openFilter = dialog->selectedNameFilter();
    openName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    openFolder = dialog->directory().absolutePath();
    // Bitmaps is the third entry, so the answer must carry index 3, and "picture", typed without a
    // suffix, must come back as picture.bmp.
    dialog->selectNameFilter("Bitmaps (*.bmp)");
    SaveAs(*dialog, "picture");
    return true;
  });

  const auto answer = prompts_.SaveFile(PictureRequest());

  EXPECT_EQ(openFilter, "CompuServe GIF Image (*.gif)");
  EXPECT_EQ(openName, "scope");
  EXPECT_EQ(openFolder, QString::fromStdString(folder_.Path().string()));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->fileName, InFolder("picture.bmp"));
  EXPECT_EQ(answer->filterIndex, 3);
}

TEST_F(QtPromptsSaveFile, CancelGivesNothing) {
  ModalDriver driver([](QWidget& box) {
    // Closing a QDialog rejects it, the same end as Cancel. The type is checked afterwards, so a
    // wrong box is closed too.
    box.close();
    return qobject_cast<QFileDialog*>(&box) != nullptr;
  });
  EXPECT_FALSE(prompts_.SaveFile(PictureRequest()).has_value());
}

TEST_F(QtPromptsSaveFile, AsksBeforeOverwritingOnlyWhenTold) {
  // An empty file is enough: it only has to exist for the question to arise.
  QFile existing(InFolder("scope.gif"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();

  for (bool overwritePrompt : {false, true}) {
    int questions = 0;
    // With overwritePrompt set this runs twice, for the dialog and then for the question. Whatever
    // is not a file dialog is counted and must have a Yes button, or Press fails the test.
    ModalDriver driver([&](QWidget& box) {
      if (auto* dialog = qobject_cast<QFileDialog*>(&box)) {
        SaveAs(*dialog, "scope.gif");
        return true;
      }
      ++questions;
      return Press(box, QMessageBox::Yes);
    });
    SaveFileRequest request = PictureRequest();
    request.overwritePrompt = overwritePrompt;

    const auto answer = prompts_.SaveFile(request);

    ASSERT_TRUE(answer.has_value()) << overwritePrompt;
    EXPECT_EQ(answer->fileName, existing.fileName());
    EXPECT_EQ(questions, overwritePrompt ? 1 : 0);
  }
}

}  // namespace
