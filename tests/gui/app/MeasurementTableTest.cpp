// The measurement table keeps each cell's glyphs and repaints a cell only when its text
// changes: what it shows must still be every cell's latest text, and nothing else may move.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "app/MeasurementTable.h"

namespace {

std::unique_ptr<app::MeasurementTable> Table() {
  auto table = std::make_unique<app::MeasurementTable>(
      QStringList{"DC", "RMS", "Frequency"},
      std::vector<app::MeasurementTable::Column>{{"A", Qt::yellow}, {"B", Qt::cyan}});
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

// A cell that shows its text and copies the same.
app::MeasurementTable::Cell Text(const QString& text) { return {text, text, ""}; }

TEST(MeasurementTableTest, ANewTextChangesItsCellAlone) {
  const auto table = Table();
  table->SetCell(0, 0, Text("1.2345 V"));
  table->SetCell(2, 1, Text("50.00 Hz"));
  const QImage before = table->grab().toImage();
  table->SetCell(0, 0, Text("-0.0012 V"));
  table->SetCell(2, 1, Text(""));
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
  fresh->SetCell(0, 0, Text("-0.0012 V"));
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

  table->SetCell(1, 1, Text("0.5 V"));
  QCoreApplication::processEvents();
  ASSERT_EQ(log.Regions.size(), 1u);
  EXPECT_EQ(log.Regions[0], QRegion(table->CellRect(1, 1)));

  log.Regions.clear();
  table->SetCell(1, 1, Text("0.5 V"));
  table->SetCell(1, 1, {"0.5 V", "0.5", "a new copy or reason shows nothing new"});
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.Regions.empty()) << "the same text again paints nothing";
}

// What the table shows can be taken elsewhere: Ctrl+C puts every cell on the clipboard, the
// headers first, in the tab-separated lines a spreadsheet pastes as rows and columns. The
// numbers go bare, each row's unit beside its name, so that the spreadsheet reads numbers; an
// absent figure is an empty field.
TEST(MeasurementTableTest, CtrlCCopiesBareNumbersWithTheUnitsInTheHeaders) {
  const auto table = Table();
  table->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
  table->SetUnit(0, "V");
  table->SetUnit(2, "Hz");
  table->SetCell(0, 0, {QString::fromUtf8("\u221262.400 \u00b5V"), "-0.000062400", ""});
  table->SetCell(2, 0, {"1000.00 Hz", "1000.00", ""});
  table->SetCell(2, 1, {QString::fromUtf8("\u2014"), "", "No signal"});
  table->setFocus();
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(table.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "\tA\tB\nDC (V)\t-0.000062400\t\nRMS\t\t\nFrequency (Hz)\t1000.00\t\n");
}

// Why a figure is absent shows where the mouse rests on its dash, and nowhere else.
TEST(MeasurementTableTest, TheReasonShowsOnHoverOverItsCell) {
  const auto table = Table();
  table->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
  table->SetCell(2, 1, {QString::fromUtf8("\u2014"), "", "No signal"});
  table->SetCell(2, 0, Text("1000.00 Hz"));
  // The tip shown, or nothing when the table let the event pass.
  const auto hover = [&](int row, int column) {
    const QPoint at = table->CellRect(row, column).center();
    QHelpEvent event(QEvent::ToolTip, at, table->mapToGlobal(at));
    QCoreApplication::sendEvent(table.get(), &event);
    return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(hover(2, 1), "No signal");
  EXPECT_EQ(hover(2, 0), "") << "a figure that is there has no reason to give";
  EXPECT_EQ(hover(-1, 0), "") << "nor has a header";
  EXPECT_EQ(table->Reason(2, 1), "No signal");
}

}  // namespace
