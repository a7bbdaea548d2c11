#pragma once

#include <QRawFont>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "app/PlacedText.h"

namespace app {

// A table of read-only texts under a row of coloured column headers, drawn as one widget: each
// cell keeps its text as the font's glyphs, placed once, and a new text repaints that cell
// alone. Every buffer changes a few digits of a few cells; an item view would lay each repainted
// cell out again, several times over, through its style, and even a text layout shapes the
// string anew for every change. The texts are numbers and names that need no shaping.
class MeasurementTable : public QWidget {
  Q_OBJECT
 public:
  struct Column {
    QString Name;
    QColor Background;
  };
  // What a cell shows; what its copy carries, the bare number that a spreadsheet reads; and,
  // for a figure that is absent, why (or what a figure stands for where the cell alone would
  // mislead), shown when the mouse rests on it.
  struct Cell {
    QString Shown;
    QString Copied;
    QString Reason;
    bool operator==(const Cell&) const = default;
  };
  MeasurementTable(const QStringList& rows, const std::vector<Column>& columns,
                   QWidget* parent = nullptr);

  void SetCell(int row, int column, const Cell& cell);
  const QString& Text(int row, int column) const;
  const QString& Reason(int row, int column) const;
  // The unit of a row's copied numbers, named beside the row's name in the copy.
  void SetUnit(int row, const QString& unit);
  int RowCount() const { return static_cast<int>(rowTexts_.size()); }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The rectangle a cell is drawn in, in the widget's pixels.
  QRect CellRect(int row, int column) const;
  // The whole table as lines of tab-separated cells, the headers first, as a spreadsheet
  // takes it from the clipboard: the numbers bare, each row's unit beside its name.
  QString TabSeparated() const;
  // Puts TabSeparated() on the clipboard; Ctrl+C and the context menu's "Copy" do.
  void CopyToClipboard() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int RowHeight() const;
  void PlaceAll();

  QStringList rowTexts_;
  std::vector<Column> columns_;
  std::vector<QString> units_;
  std::vector<Cell> cells_;  // row by row, a cell per column
  QRawFont font_;
  std::vector<PlacedText> rowNames_;
  std::vector<PlacedText> columnNames_;
  std::vector<PlacedText> shown_;  // the cells' Shown placed
  int namesWidth_ = 0;             // the row names' column
};

}  // namespace app
