/*
 * Draws a grid of texts from glyphs placed ahead of time and copies it as tab-separated lines.
 * SetCell stores a cell and places its text, paintEvent only draws what is already placed, and
 * PlaceAll redoes every placement when the font changes. Cells lie row by row in one vector, with
 * their placed texts at the same indexes in another, so the two must change together. CellRect is
 * the one source of geometry for painting, repaint requests and tooltips.
 */
#include "app/MeasurementTable.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int Padding = 4;

}  // namespace

MeasurementTable::MeasurementTable(const QStringList& rows, const std::vector<Column>& columns,
                                   QWidget* parent)
    : QWidget(parent),
      rowTexts_(rows),
      columns_(columns),
      units_(static_cast<size_t>(rows.size())),
      cells_(static_cast<size_t>(rows.size()) * columns.size()) {
  // Qt no longer clears the background before a paint, so paintEvent has to fill every pixel of
  // the region itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  auto* copy = new QAction("Copy", this);
  copy->setShortcut(QKeySequence::Copy);
  // The shortcut works only while this table has the focus, which a click gives it through the
  // policy above.
  copy->setShortcutContext(Qt::WidgetShortcut);
  connect(copy, &QAction::triggered, this, &MeasurementTable::CopyToClipboard);
  addAction(copy);
  PlaceAll();
}

// Everything measured with the font is made again here, in the order of the source lists. The
// constructor runs it once so that SetCell finds an entry in shown_ for every cell.
void MeasurementTable::PlaceAll() {
  font_ = QRawFont::fromFont(font());
  rowNames_.clear();
  for (const QString& name : rowTexts_) rowNames_.push_back(PlacedText::Of(font_, name));
  columnNames_.clear();
  for (const Column& column : columns_) columnNames_.push_back(PlacedText::Of(font_, column.Name));
  shown_.clear();
  for (const Cell& cell : cells_) shown_.push_back(PlacedText::Of(font_, cell.Shown));
  qreal widest = 0;
  for (const PlacedText& name : rowNames_) widest = std::max(widest, name.Width);
  // The widest name rounded up, plus room at both sides: a width of 61.2 gives 62 + 16 = 78
  // pixels.
  namesWidth_ = static_cast<int>(std::ceil(widest)) + 4 * Padding;
}

// Row and column must be in range, as nothing checks them. With 4 columns, row 2 and column 1 give
// index 2 * 4 + 1 = 9.
void MeasurementTable::SetCell(int row, int column, const Cell& cell) {
  const size_t index = static_cast<size_t>(row * ColumnCount() + column);
  if (cells_[index] == cell) return;
  // Compared before the cell is overwritten. A change of Copied or Reason alone is stored but
  // needs no repaint, since neither is drawn.
  const bool newText = cells_[index].Shown != cell.Shown;
  cells_[index] = cell;
  if (!newText) return;
  shown_[index] = PlacedText::Of(font_, cell.Shown);
  update(CellRect(row, column));
}

const QString& MeasurementTable::Text(int row, int column) const {
  return cells_[static_cast<size_t>(row * ColumnCount() + column)].Shown;
}

const QString& MeasurementTable::Reason(int row, int column) const {
  return cells_[static_cast<size_t>(row * ColumnCount() + column)].Reason;
}

// The unit appears only in the copied text, so nothing is repainted.
void MeasurementTable::SetUnit(int row, const QString& unit) {
  units_[static_cast<size_t>(row)] = unit;
}

int MeasurementTable::RowHeight() const { return fontMetrics().height() + 3 * Padding; }

QRect MeasurementTable::CellRect(int row, int column) const {
  // Row and column -1 are the headers.
  const int each = std::max(1, (width() - namesWidth_) / ColumnCount());
  // The last column runs to the widget's edge and takes what the division leaves over. At width
  // 340 with names 78 wide and 4 columns, each is 262 / 4 = 65 pixels and the last, from 273 to
  // 340, is 67. The division needs at least one column.
  const int left = column < 0 ? 0 : namesWidth_ + column * each;
  const int right = column < 0 ? namesWidth_ : column == ColumnCount() - 1 ? width() : left + each;
  return QRect(left, (row + 1) * RowHeight(), right - left, RowHeight());
}

QSize MeasurementTable::sizeHint() const { return QSize(340, (RowCount() + 1) * RowHeight()); }

QSize MeasurementTable::minimumSizeHint() const {
  // Room for about four average characters in each column beside the row names.
  return QSize(namesWidth_ + ColumnCount() * 4 * fontMetrics().averageCharWidth(),
               (RowCount() + 1) * RowHeight());
}

void MeasurementTable::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  const QColor grid(
      static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
  // After SetCell this region may be a single cell; drawCell leaves out every cell that does not
  // touch it.
  const QRegion& region = event->region();
  const auto drawCell = [&](int row, int column, const QColor& background, const QColor& ink,
                            const PlacedText* text, Qt::Alignment alignment) {
    const QRect cell = CellRect(row, column);
    if (!region.intersects(cell)) return;
    // The grid's lines as filled rectangles: a fill is a run of pixels, a line is stroked.
    painter.fillRect(cell.adjusted(0, 0, -1, -1), background);
    // The background stopped one pixel short at the right and at the bottom; these two strips fill
    // that gap. The lower one is a pixel shorter because the corner already belongs to the right
    // one.
    painter.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), grid);
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width() - 1, 1), grid);
    if (text == nullptr || text->Glyphs.glyphIndexes().isEmpty()) return;
    // Text->Width is fractional, so the start is rounded to a whole pixel when the glyphs are
    // drawn.
    const qreal x = alignment & Qt::AlignRight     ? cell.right() - Padding - text->Width
                    : alignment & Qt::AlignHCenter ? cell.left() + (cell.width() - text->Width) / 2
                                                   : cell.left() + Padding;
    painter.setPen(ink);
    painter.drawGlyphRun(QPointF(std::round(x), CentredBaseline(font_, cell)), text->Glyphs);
  };
  const QColor names = palette().color(QPalette::Button);
  const QColor namesInk = palette().color(QPalette::ButtonText);
  drawCell(-1, -1, names, namesInk, nullptr, Qt::AlignLeft);
  for (int column = 0; column < ColumnCount(); ++column) {
    // Black on the trace colour: yellow or aqua text would not read.
    drawCell(-1, column, columns_[static_cast<size_t>(column)].Background, Qt::black,
             &columnNames_[static_cast<size_t>(column)], Qt::AlignHCenter);
  }
  const QColor base = palette().color(QPalette::Base);
  const QColor ink = palette().color(QPalette::Text);
  for (int row = 0; row < RowCount(); ++row) {
    drawCell(row, -1, names, namesInk, &rowNames_[static_cast<size_t>(row)], Qt::AlignLeft);
    for (int column = 0; column < ColumnCount(); ++column) {
      drawCell(row, column, base, ink, &shown_[static_cast<size_t>(row * ColumnCount() + column)],
               Qt::AlignRight);
    }
  }
  // The strip under the last row, which no cell covers. Its height reaches past the widget's
  // bottom, where the painter clips it.
  const QRect below(0, (RowCount() + 1) * RowHeight(), width(), height());
  if (region.intersects(below)) painter.fillRect(below, palette().color(QPalette::Window));
}

// The header line starts with a tab because the row names have no header. A row "Mean" with unit
// "V" and copies 0.5 and 1.2 becomes "Mean (V)", tab, 0.5, tab, 1.2.
QString MeasurementTable::TabSeparated() const {
  QString text;
  for (const Column& column : columns_) text += '\t' + column.Name;
  text += '\n';
  for (int row = 0; row < RowCount(); ++row) {
    text += rowTexts_[row];
    const QString& unit = units_[static_cast<size_t>(row)];
    if (!unit.isEmpty()) text += " (" + unit + ")";
    for (int column = 0; column < ColumnCount(); ++column) {
      text += '\t' + cells_[static_cast<size_t>(row * ColumnCount() + column)].Copied;
    }
    text += '\n';
  }
  return text;
}

void MeasurementTable::CopyToClipboard() const {
  QGuiApplication::clipboard()->setText(TabSeparated());
}

void MeasurementTable::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addActions(actions());
  menu.exec(event->globalPos());
}

// Handles tooltips alone and passes every other event on. A cell without a reason is skipped like
// one that was not hit, so the search ends in hiding any tip still shown.
bool MeasurementTable::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const QPoint at = static_cast<QHelpEvent*>(event)->pos();
  for (int row = 0; row < RowCount(); ++row) {
    for (int column = 0; column < ColumnCount(); ++column) {
      const QRect cell = CellRect(row, column);
      if (!cell.contains(at) || Reason(row, column).isEmpty()) continue;
      // Passing the cell's rectangle makes Qt hide the tip once the mouse leaves that cell.
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Reason(row, column), this,
                         cell);
      return true;
    }
  }
  QToolTip::hideText();
  event->ignore();
  return true;
}

void MeasurementTable::changeEvent(QEvent* event) {
  // The placed glyphs belong to the old font, and both size hints depend on the font's metrics, so
  // the layout is told as well.
  if (event->type() == QEvent::FontChange) {
    PlaceAll();
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace app
