#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <vector>

#include "app/TAboutForm.h"
#include "platform/ui/DesktopLauncher.h"
#include "tests/support/ScratchFolder.h"

namespace {

QString HelpPageBesideProgram() { return QDir(KALVINTA_PROGRAM_DIR).filePath(app::HelpPageName); }

QSet<QString> Captures(const QString& text, const QString& pattern) {
  QSet<QString> found;
  auto matches = QRegularExpression(pattern).globalMatch(text);
  while (matches.hasNext()) found.insert(matches.next().captured(1));
  return found;
}

TEST(HelpPage, LiesBesideTheProgramWithTheDescriptionTopicAndWholeLinks) {
  QFile file(HelpPageBesideProgram());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  const QString page = QString::fromUtf8(file.readAll());

  const QSet<QString> ids = Captures(page, "\\bid=\"([^\"]+)\"");
  EXPECT_TRUE(ids.contains("Description"));
  for (const QString& target : Captures(page, "href=\"#([^\"]*)\"")) {
    EXPECT_TRUE(ids.contains(target)) << "no element for #" << target.toStdString();
  }
  // The contents line names every section, and every picture lies beside the page.
  const qsizetype contentsEnd = page.indexOf("</p>", page.indexOf("<p>Contents:"));
  const QString contents = page.left(contentsEnd);
  for (const QString& section : Captures(page, "<h2 id=\"([^\"]+)\"")) {
    EXPECT_TRUE(contents.contains("href=\"#" + section + "\"")) << "not in the contents: " << section.toStdString();
  }
  const QSet<QString> pictures = Captures(page, "<img src=\"([^\"]+)\"");
  EXPECT_GE(pictures.size(), 3);
  for (const QString& picture : pictures) {
    EXPECT_TRUE(QFileInfo::exists(QDir(KALVINTA_PROGRAM_DIR).filePath(picture)))
        << picture.toStdString();
  }
  EXPECT_EQ(page.count("<h2>"), 0) << "a section without an id cannot be in the contents";
  // The page is read offline: nothing in it is fetched from elsewhere.
  EXPECT_FALSE(page.contains(QRegularExpression("(src|href)\\s*=\\s*\"(\\w+:)?/{2}")));
}

// In a build folder the page lies beside the program; installed, in share/kalvinta/ of the
// program's prefix. Where it is in neither place, the launcher is given the first.
TEST(HelpPage, IsFoundBesideTheProgramElseWhereTheInstallationPutsIt) {
  const ScratchFolder prefix;
  const QDir root(QString::fromStdString(prefix.Path().string()));
  ASSERT_TRUE(root.mkpath("bin") && root.mkpath("share/kalvinta"));
  const QString bin = root.filePath("bin");
  const QString beside = QDir(bin).filePath(app::HelpPageName);
  const QString installed = root.filePath(QString("share/kalvinta/") + app::HelpPageName);
  const auto put = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
  };

  EXPECT_EQ(app::FindHelpPage(bin), beside);
  ASSERT_TRUE(put(installed));
  EXPECT_EQ(app::FindHelpPage(bin), installed);
  ASSERT_TRUE(put(beside));
  EXPECT_EQ(app::FindHelpPage(bin), beside);
}

// Stands in for the desktop: takes the addresses that would have been opened.
class DesktopOpener : public QObject {
  Q_OBJECT
 public:
  DesktopOpener() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  ~DesktopOpener() override { QDesktopServices::unsetUrlHandler("file"); }

  Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }

  std::vector<QUrl> opened;
};

TEST(DesktopLauncher, OpensTheHelpPageFileAtTheTopic) {
  // Blanks and a hash sign in a folder name must not leak into the address's fragment.
  const ScratchFolder folder;
  const QString odd = QString::fromStdString(folder.File("my help #2"));
  ASSERT_TRUE(QDir().mkpath(odd));
  QFile oddPage(QDir(odd).filePath(app::HelpPageName));
  ASSERT_TRUE(oddPage.open(QIODevice::WriteOnly));
  oddPage.close();

  struct Case {
    QString page;
    QString topic;
  };
  const Case cases[] = {
      {HelpPageBesideProgram(), "Description"},
      {HelpPageBesideProgram(), ""},
      {QDir(odd).filePath(app::HelpPageName), "Description"},
  };
  for (const Case& c : cases) {
    DesktopOpener desktop;
    ui::DesktopLauncher launcher(c.page);
    EXPECT_EQ(launcher.HelpPage(), QFileInfo(c.page).absoluteFilePath());
    EXPECT_EQ(launcher.ShowHelp(c.topic), ui::HelpOutcome::Shown);
    ASSERT_EQ(desktop.opened.size(), 1u) << c.page.toStdString();
    const QUrl& url = desktop.opened.front();
    EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    EXPECT_EQ(url.toLocalFile(), QFileInfo(c.page).absoluteFilePath());
    EXPECT_EQ(url.fragment(), c.topic);
    EXPECT_EQ(url.hasFragment(), !c.topic.isEmpty());
  }
}

// A page that is not there is no address for the desktop: the user is told instead, and a
// folder of the page's name is no page either.
TEST(DesktopLauncher, OpensNothingForAPageThatIsNotThere) {
  const ScratchFolder folder;
  const QDir inside(QString::fromStdString(folder.Path().string()));
  const QString folderPage = inside.filePath("Folder.html");
  ASSERT_TRUE(QDir().mkpath(folderPage));
  for (const QString& page : {inside.filePath(app::HelpPageName), folderPage}) {
    DesktopOpener desktop;
    EXPECT_EQ(ui::DesktopLauncher(page).ShowHelp("Description"), ui::HelpOutcome::PageMissing);
    EXPECT_TRUE(desktop.opened.empty()) << page.toStdString();
  }
}

}  // namespace

#include "HelpPageTest.moc"
