#pragma once

#include <QString>
#include <QTableWidget>
#include <vector>

// A grid of texts addressed as (column, row) from the top-left cell, the way the library's
// callers count: the first fixedRows() rows and fixedCols() columns are ordinary cells of the
// grid, drawn as titles and never selected, and rowCount()/columnCount() include them. Qt's own
// headers stay hidden. Every cell holds an item, so flags and looks follow the fixed areas.
//
// Columns may carry a caption and an alignment of their own (the column items of an extended
// string grid); they describe the column for printing and are not drawn.
class StringGrid : public QTableWidget
{
    Q_OBJECT
public:
    // 5 columns by 5 rows with one fixed row and one fixed column; columns 64 pixels wide, rows
    // 24 high; nothing editable.
    explicit StringGrid(QWidget *parent = nullptr);

    // Counts below 0 read as 0. A count at or below the fixed count shrinks the fixed count to
    // one less (never below 0), so a grid emptied to 0 rows has no fixed row either.
    void setRowCount(int rows);
    void setColumnCount(int columns);

    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    // A fixed count must stay below the row (column) count; anything else raises
    // EInvalidGridOperation "Fixed row count must be less than row count" (or column).
    // 0 is always allowed.
    void setFixedRows(int rows);
    void setFixedCols(int columns);

    // The text of the cell; "" outside the grid.
    QString cell(int col, int row) const;
    // Outside the grid nothing is stored.
    void setCell(int col, int row, const QString &text);
    bool isFixedCell(int col, int row) const { return row < fixedRows_ || col < fixedCols_; }

    // Column descriptions; "" and left-aligned outside the columns and by default.
    QString columnCaption(int col) const;
    void setColumnCaption(int col, const QString &caption);
    Qt::Alignment columnAlignment(int col) const;
    void setColumnAlignment(int col, Qt::Alignment alignment);

protected:
    // The current cell never moves onto a fixed cell, by mouse or keys.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct ColumnItem
    {
        QString caption;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    void fillItems(int firstRow, int firstColumn);
    void styleItem(QTableWidgetItem *item, int col, int row) const;
    void restyle();
    bool isFixedIndex(const QModelIndex &index) const;

    int fixedRows_ = 0;
    int fixedCols_ = 0;
    std::vector<ColumnItem> columnItems_;
};
