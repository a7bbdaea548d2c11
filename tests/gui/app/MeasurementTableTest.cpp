// The measurement table keeps each cell's glyphs and repaints a cell only when its text
// changes: what it shows must still be every cell's latest text, and nothing else may move.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QTest>
#include <memory>

#include "app/MeasurementTable.h"

namespace {

std::unique_ptr<MeasurementTable> Table() {
  auto table = std::make_unique<MeasurementTable>(
      QStringList{"DC", "RMS", "Frequency"},
      std::vector<MeasurementTable::Column>{{"A", Qt::yellow}, {"B", Qt::cyan}});
  table->resize(300, table->sizeHint().height());
  return table;
}

// The regions a widget is asked to paint.
class PaintLog : public QObject {
 public:
  std::vector<QRegion> Regions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      Regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

TEST(MeasurementTableTest, ANewTextChangesItsCellAlone) {
  const auto table = Table();
  table->SetText(0, 0, "1.2345 V");
  table->SetText(2, 1, "50.00 Hz");
  const QImage before = table->grab().toImage();
  table->SetText(0, 0, "-0.0012 V");
  table->SetText(2, 1, "");
  const QImage after = table->grab().toImage();

  QRect changed;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (after.pixel(x, y) != before.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_FALSE(changed.isNull());
  EXPECT_TRUE((table->CellRect(0, 0) | table->CellRect(2, 1)).contains(changed));
  EXPECT_TRUE(table->CellRect(0, 0).intersects(changed));
  EXPECT_TRUE(table->CellRect(2, 1).intersects(changed)) << "an emptied cell is blank again";

  // The texts changed cell by cell show as the same texts set at once.
  const auto fresh = Table();
  fresh->SetText(0, 0, "-0.0012 V");
  EXPECT_EQ(fresh->grab().toImage(), after);
  EXPECT_EQ(table->Text(0, 0), "-0.0012 V");
  EXPECT_EQ(table->Text(2, 1), "");
}

TEST(MeasurementTableTest, RepaintsOnlyTheCellWhoseTextChanged) {
  const auto table = Table();
  table->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
  QCoreApplication::processEvents();
  PaintLog log;
  table->installEventFilter(&log);

  table->SetText(1, 1, "0.5 V");
  QCoreApplication::processEvents();
  ASSERT_EQ(log.Regions.size(), 1u);
  EXPECT_EQ(log.Regions[0], QRegion(table->CellRect(1, 1)));

  log.Regions.clear();
  table->SetText(1, 1, "0.5 V");
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.Regions.empty()) << "the same text again paints nothing";
}

// What the table shows can be taken elsewhere: Ctrl+C puts every cell on the clipboard, the
// headers first, in the tab-separated lines a spreadsheet pastes as rows and columns.
TEST(MeasurementTableTest, CtrlCCopiesTheWholeTableAsTabSeparatedLines) {
  const auto table = Table();
  table->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
  table->SetText(0, 0, "1.2345 V");
  table->SetText(2, 1, "no signal");
  table->setFocus();
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(table.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "\tA\tB\nDC\t1.2345 V\t\nRMS\t\t\nFrequency\t\tno signal\n");
}

}  // namespace
