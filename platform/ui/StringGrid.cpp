/*
 * Builds a QTableWidget whose top rows and left columns serve as fixed title cells inside the
 * grid. Every cell holds an item; styleItem gives fixed cells the button palette and no selectable
 * flag, and restyle reapplies that after each change of the fixed counts. The cursor and mouse
 * overrides keep the current cell off the fixed area. Column captions and alignments live in
 * columnItems_, which is resized together with the column count.
 */
#include "platform/ui/StringGrid.h"

#include "platform/core/Exception.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace {

// Rows and columns of a new grid.
constexpr int kDefaultCount = 5;
constexpr int kDefaultColWidth = 64;
constexpr int kDefaultRowHeight = 24;

void raiseGridError(const QString &text)
{
    // Every invalid grid operation surfaces as Exception with the kind EInvalidGridOperation.
    throw Exception(text, QStringLiteral("EInvalidGridOperation"));
}

} // namespace

StringGrid::StringGrid(QWidget *parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Widths and heights are taken as given, 0 included.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    // Rows keep a fixed height that the user cannot drag.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);

    // The counts come before the fixed counts, since setFixedCols(1) and setFixedRows(1) raise
    // unless the count exceeds 1.
    setColumnCount(kDefaultCount);
    setRowCount(kDefaultCount);
    setFixedCols(1);
    setFixedRows(1);
}

void StringGrid::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    const int old = rowCount();
    // With 3 fixed rows, setRowCount(2) leaves 1 fixed row and setRowCount(0) leaves none.
    if (fixedRows_ >= rows && fixedRows_ > 0) {
        fixedRows_ = std::max(rows - 1, 0);
        restyle();
    }
    QTableWidget::setRowCount(rows);
    fillItems(old, 0);
}

void StringGrid::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    const int old = columnCount();
    if (fixedCols_ >= columns && fixedCols_ > 0) {
        fixedCols_ = std::max(columns - 1, 0);
        restyle();
    }
    QTableWidget::setColumnCount(columns);
    // columnItems_ always has columnCount() entries, so the column checks below also bound the
    // vector; shrinking drops the removed columns' captions.
    columnItems_.resize(static_cast<size_t>(columns));
    fillItems(0, old);
}

void StringGrid::setFixedRows(int rows)
{
    // 0 is accepted even on an empty grid; a positive count must leave at least one non-fixed row,
    // so with 5 rows the most is 4.
    if (rows < 0 || (rows > 0 && rows >= rowCount()))
        raiseGridError(QStringLiteral("Fixed row count must be less than row count"));
    fixedRows_ = rows;
    restyle();
}

void StringGrid::setFixedCols(int columns)
{
    if (columns < 0 || (columns > 0 && columns >= columnCount()))
        raiseGridError(QStringLiteral("Fixed column count must be less than column count"));
    fixedCols_ = columns;
    restyle();
}

QString StringGrid::cell(int col, int row) const
{
    // QTableWidget takes (row, column), the reverse of this class's (col, row); outside the grid
    // there is no item, which gives "".
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int col, int row, const QString &text)
{
    if (QTableWidgetItem *it = item(row, col))
        it->setText(text);
}

QString StringGrid::columnCaption(int col) const
{
    // Out-of-range columns read as ColumnItem's defaults.
    return col >= 0 && col < columnCount() ? columnItems_[static_cast<size_t>(col)].caption : QString();
}

void StringGrid::setColumnCaption(int col, const QString &caption)
{
    if (col >= 0 && col < columnCount())
        columnItems_[static_cast<size_t>(col)].caption = caption;
}

Qt::Alignment StringGrid::columnAlignment(int col) const
{
    return col >= 0 && col < columnCount() ? columnItems_[static_cast<size_t>(col)].alignment : Qt::AlignLeft;
}

void StringGrid::setColumnAlignment(int col, Qt::Alignment alignment)
{
    if (col >= 0 && col < columnCount())
        columnItems_[static_cast<size_t>(col)].alignment = alignment;
}

// Gives every cell from the new rows or columns on an item of its own.
void StringGrid::fillItems(int firstRow, int firstColumn)
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = r >= firstRow ? 0 : firstColumn; c < columnCount(); ++c) {
            auto *it = new QTableWidgetItem();
            styleItem(it, c, r);
            setItem(r, c, it);
        }
    }
}

void StringGrid::styleItem(QTableWidgetItem *item, int col, int row) const
{
    // Fixed cells are enabled but not selectable and take the palette's button colours; other
    // cells drop any colour so the view's defaults show, which also turns a formerly fixed cell
    // back.
    if (isFixedCell(col, row)) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        item->setForeground(palette().buttonText());
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(Qt::BackgroundRole, QVariant());
        item->setData(Qt::ForegroundRole, QVariant());
    }
}

void StringGrid::restyle()
{
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem *it = item(r, c))
                styleItem(it, c, r);
    // A current cell in the fixed area moves to the first free cell, (fixedRows_, fixedCols_), but
    // only if the grid has one; with 1 fixed row and column it lands on row 1, column 1. With no
    // current cell the row reads -1, which also counts as fixed here.
    if (currentRow() < fixedRows_ || currentColumn() < fixedCols_) {
        if (fixedRows_ < rowCount() && fixedCols_ < columnCount())
            setCurrentCell(fixedRows_, fixedCols_);
    }
}

bool StringGrid::isFixedIndex(const QModelIndex &index) const
{
    // An invalid index, such as empty space below the cells, is never fixed, so clicks there reach
    // the base class.
    return index.isValid() && isFixedCell(index.column(), index.row());
}

QModelIndex StringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    // Keeping the current index when the target is fixed makes arrow keys, Home and the like stop
    // at the title cells.
    return isFixedIndex(next) ? currentIndex() : next;
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    // A press on a fixed cell is swallowed, so it neither selects nor makes that cell current.
    if (isFixedIndex(indexAt(event->position().toPoint())))
        event->accept();
    else
        QTableWidget::mousePressEvent(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging over a fixed cell is swallowed, so a drag selection does not reach the title cells.
    if (isFixedIndex(indexAt(event->position().toPoint())))
        event->accept();
    else
        QTableWidget::mouseMoveEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double clicks on fixed cells are swallowed as well.
    if (isFixedIndex(indexAt(event->position().toPoint())))
        event->accept();
    else
        QTableWidget::mouseDoubleClickEvent(event);
}
