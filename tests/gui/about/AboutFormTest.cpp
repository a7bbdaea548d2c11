#include "app/TAboutForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "tests/support/ScriptedLauncher.h"
#include "tests/support/ScriptedPrompts.h"

namespace {

const QColor Blue(0, 0, 255);
const QColor Maroon(128, 0, 0);

QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

class AboutFormTest : public testing::Test {
 protected:
  ScriptedLauncher launcher_;
  ScriptedPrompts prompts_;
  app::TAboutForm form_{launcher_, prompts_};
};

struct Place {
  const char* name;
  int left, top, width, height;
  bool mayWiden;  // a label grows to fit its text when the substitute font is wider
};

TEST_F(AboutFormTest, ControlsSitWhereTheFormPutsThemAndOnlyCloseTakesTheFocus) {
  EXPECT_EQ(form_.windowTitle(), "About Dravek Kalvinta & Devidozava");
  EXPECT_EQ(form_.size(), QSize(326, 117));
  EXPECT_TRUE(form_.isModal());
  EXPECT_FALSE(form_.windowFlags() & Qt::WindowCloseButtonHint);

  const Place places[] = {
      {"IconImage", 12, 12, 32, 32, false}, {"Label5", 56, 36, 238, 13, true},
      {"Label1", 92, 60, 121, 13, true},    {"Label8", 16, 84, 132, 13, true},
      {"Label2", 172, 84, 71, 13, true},    {"Close", 256, 80, 57, 25, false},
  };
  for (const Place& place : places) {
    const auto* widget = form_.findChild<QWidget*>(place.name);
    ASSERT_NE(widget, nullptr) << place.name;
    const QRect rect = widget->geometry();
    EXPECT_EQ(rect.topLeft(), QPoint(place.left, place.top)) << place.name;
    EXPECT_EQ(rect.height(), place.height) << place.name;
    if (place.mayWiden) {
      EXPECT_GE(rect.width(), place.width) << place.name;
      EXPECT_GE(rect.width(), widget->sizeHint().width()) << place.name << " cuts its text";
    } else {
      EXPECT_EQ(rect.width(), place.width) << place.name;
    }
  }
  EXPECT_FALSE(form_.IconImage->pixmap().isNull());
  EXPECT_EQ(form_.Close->text(), "Close");

  for (const QWidget* child : form_.findChildren<QWidget*>()) {
    if (child != form_.Close) {
      EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
    }
  }
  EXPECT_NE(form_.Close->focusPolicy(), Qt::NoFocus);
}

TEST_F(AboutFormTest, LinkOpensTheHelpPageOnEveryClickAndStaysMaroonOnceVisited) {
  form_.show();
  EXPECT_EQ(form_.Label8->text(), app::HelpPageName);
  EXPECT_EQ(TextColour(form_.Label8), Blue);
  EXPECT_TRUE(form_.Label8->font().underline());
  EXPECT_EQ(form_.Label8->cursor().shape(), Qt::PointingHandCursor);

  QTest::mouseClick(form_.Label8, Qt::LeftButton);
  EXPECT_EQ(TextColour(form_.Label8), Maroon);
  QTest::mouseClick(form_.Label8, Qt::LeftButton);
  EXPECT_EQ(launcher_.HelpTopics(), std::vector<QString>(2, QString()));
  EXPECT_TRUE(prompts_.Calls().empty());

  // The box is kept for the whole run: shown again, it still shows the link as visited.
  QTest::mouseClick(form_.Close, Qt::LeftButton);
  form_.show();
  EXPECT_EQ(TextColour(form_.Label8), Maroon);
}

// Without a browser or without the page the user learns where the page is, once a click.
TEST_F(AboutFormTest, ALinkThatCannotBeShownSaysWhereThePageIs) {
  form_.show();
  const struct {
    ui::HelpOutcome outcome;
    QString text;
  } cases[] = {
      {ui::HelpOutcome::NoViewer, "No browser could be started for the help page. Open " +
                                      QString(ScriptedLauncher::Page) + " in a browser."},
      {ui::HelpOutcome::PageMissing,
       "The help page is missing: there is no file " + QString(ScriptedLauncher::Page) + "."},
  };
  for (const auto& c : cases) {
    prompts_ = ScriptedPrompts();
    launcher_.AnswerWith(c.outcome);
    QTest::mouseClick(form_.Label8, Qt::LeftButton);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].kind, ScriptedPrompts::Kind::Error);
    EXPECT_EQ(prompts_.Calls()[0].text, c.text);
  }
}

TEST_F(AboutFormTest, OtherClicksOnTheLinkOpenNothing) {
  form_.show();
  QTest::mouseClick(form_.Label8, Qt::RightButton);
  // Pressed on the link but let go beside it: no click.
  QTest::mousePress(form_.Label8, Qt::LeftButton);
  QTest::mouseRelease(form_.Label8, Qt::LeftButton, {}, QPoint(-5, -5));
  EXPECT_TRUE(launcher_.HelpTopics().empty());
  EXPECT_EQ(TextColour(form_.Label8), Blue);
}

TEST_F(AboutFormTest, ShownModallyItIgnoresEscapeAndEndsWithClose) {
  bool modal = false;
  bool openAfterEscape = false;
  QTimer::singleShot(0, &form_, [&] {
    modal = QApplication::activeModalWidget() == &form_;
    // Escape reaches the focused control first, then the box.
    QTest::keyClick(form_.Close, Qt::Key_Escape);
    QTest::keyClick(&form_, Qt::Key_Escape);
    openAfterEscape = form_.isVisible();
    QTest::mouseClick(form_.Close, Qt::LeftButton);
  });
  // Should Close fail to end the box, this ends it with a result that fails the test.
  QTimer::singleShot(10000, &form_, [&] { form_.done(-1); });

  EXPECT_EQ(form_.exec(), QDialog::Accepted);
  EXPECT_TRUE(modal);
  EXPECT_TRUE(openAfterEscape);
  EXPECT_FALSE(form_.isVisible());
}

TEST_F(AboutFormTest, TellsTheVersionAndTheDayOfTheBuild) {
  EXPECT_EQ(form_.Label1->text(), "version " KALVINTA_VERSION);
  const QString day = app::TAboutForm::BuildDate();
  EXPECT_EQ(form_.Label2->text(), "Built " + day);
  ASSERT_TRUE(QRegularExpression("^\\d{8}$").match(day).hasMatch()) << day.toStdString();
  const QDate built = QDate::fromString(day, "yyyyMMdd");
  ASSERT_TRUE(built.isValid()) << day.toStdString();

  // Every build writes the date anew and relinks this test with it, so the test program was made
  // on that day, or on the next when the build ran over midnight. A date taken only when the
  // build was configured would fall behind as soon as a later day's build changes a source.
  const QDate linked = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
  const std::string days =
      "built " + day.toStdString() + ", linked " + linked.toString("yyyyMMdd").toStdString();
  EXPECT_LE(built, linked) << days;
  EXPECT_LE(linked, built.addDays(1)) << days;
}

}  // namespace
