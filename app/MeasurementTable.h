#pragma once

#include <QRawFont>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "app/PlacedText.h"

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
  MeasurementTable(const QStringList& rows, const std::vector<Column>& columns,
                   QWidget* parent = nullptr);

  void SetText(int row, int column, const QString& text);
  const QString& Text(int row, int column) const;
  int RowCount() const { return static_cast<int>(rowTexts_.size()); }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The rectangle a cell is drawn in, in the widget's pixels.
  QRect CellRect(int row, int column) const;
  // The whole table as lines of tab-separated cells, the headers first, as a spreadsheet
  // takes it from the clipboard.
  QString TabSeparated() const;
  // Puts TabSeparated() on the clipboard; Ctrl+C and the context menu's "Copy" do.
  void CopyToClipboard() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int RowHeight() const;
  void PlaceAll();

  QStringList rowTexts_;
  std::vector<Column> columns_;
  std::vector<QString> texts_;  // row by row, a cell per column
  QRawFont font_;
  std::vector<PlacedText> rowNames_;
  std::vector<PlacedText> columnNames_;
  std::vector<PlacedText> shown_;  // texts_ placed
  int namesWidth_ = 0;         // the row names' column
};
