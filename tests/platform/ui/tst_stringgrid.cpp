/*
 * Checks StringGrid, a table whose cells are addressed as (column, row). It covers reading and
 * writing cells and what happens outside the grid, fixed rows and columns that hold text but
 * cannot be selected, how shrinking a count pulls the fixed count down, the exception raised when
 * a fixed count reaches the count, and widths, captions and alignments kept per column. Each test
 * builds a fresh grid from defaults that the tests read: 5 by 5, one fixed row and one fixed
 * column, 64-pixel columns and 24-pixel rows.
 */
#include "platform/core/Exception.h"
#include "platform/ui/StringGrid.h"

#include <QHeaderView>
#include <QTest>

class TestStringGrid : public QObject
{
    Q_OBJECT

private slots:
    void cellsAreAddressedColumnFirst();
    void fixedCellsAreCellsButNeverSelected();
    void countsClampTheFixedAreas_data();
    void countsClampTheFixedAreas();
    void fixedCountMustStayBelowTheCount();
    void widthsAreTakenAsGiven();
};

void TestStringGrid::cellsAreAddressedColumnFirst()
{
    StringGrid grid;
    QCOMPARE(grid.columnCount(), 5);
    QCOMPARE(grid.rowCount(), 5);
    // setCell takes (column, row) while QTableWidget::item takes (row, column), so this write
    // lands at item(1, 3).
    grid.setCell(3, 1, QStringLiteral("x"));
    QCOMPARE(grid.item(1, 3)->text(), QStringLiteral("x"));
    QCOMPARE(grid.cell(3, 1), QStringLiteral("x"));

    // Rows and columns added later hold cells too.
    grid.setRowCount(8);
    grid.setColumnCount(7);
    // With 7 columns and 8 rows, (6, 7) is the last column and the last row, so it proves that
    // rows and columns added by both setters get cells.
    grid.setCell(6, 7, QStringLiteral("corner"));
    QCOMPARE(grid.cell(6, 7), QStringLiteral("corner"));

    // Outside the grid: nothing stored, nothing read.
    grid.setCell(7, 0, QStringLiteral("lost"));
    // Column 7 is one past the last of 7 columns, so the write is dropped and the read gives a
    // null string.
    QCOMPARE(grid.cell(7, 0), QString());
    QCOMPARE(grid.cell(-1, 0), QString());
    QCOMPARE(grid.columnCount(), 7);
}

void TestStringGrid::fixedCellsAreCellsButNeverSelected()
{
    StringGrid grid;
    // The widget is shown and exposed because the clicks need real geometry from visualRect.
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The headers are hidden, so the fixed row and column are ordinary cells drawn in the body.
    QVERIFY(!grid.horizontalHeader()->isVisible());
    QVERIFY(!grid.verticalHeader()->isVisible());

    grid.setCell(0, 0, QStringLiteral("title"));
    QCOMPARE(grid.cell(0, 0), QStringLiteral("title"));
    QVERIFY(grid.isFixedCell(0, 3));
    QVERIFY(grid.isFixedCell(2, 0));
    QVERIFY(!grid.isFixedCell(1, 1));
    // The grid starts on the first cell that is not fixed.
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(grid.currentColumn(), 1);

    // Turns (column, row) into the model's (row, column) index and clicks the centre of its
    // rectangle.
    const auto clickCell = [&grid](int col, int row) {
        const QRect r = grid.visualRect(grid.model()->index(row, col));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    };
    clickCell(2, 2);
    QCOMPARE(grid.selectedItems(), QList<QTableWidgetItem *>{grid.item(2, 2)});
    // Neither clicks on fixed cells nor Home may move the selection or the current cell away from
    // (2, 2).
    clickCell(2, 0); // fixed row
    clickCell(0, 3); // fixed column
    QTest::keyClick(grid.viewport(), Qt::Key_Home);
    QCOMPARE(grid.selectedItems(), QList<QTableWidgetItem *>{grid.item(2, 2)});
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(grid.currentColumn(), 2);

    // A cell freed from the fixed area becomes selectable.
    grid.setFixedRows(0);
    // With no fixed rows, row 0 is free, so clicking (column 2, row 0) selects item(0, 2).
    clickCell(2, 0);
    QCOMPARE(grid.selectedItems(), QList<QTableWidgetItem *>{grid.item(0, 2)});
}

void TestStringGrid::countsClampTheFixedAreas_data()
{
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("newCount");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fixedAfter");
    // Two fixed rows and columns survive a count of 4. Shrinking to 2 leaves 1 fixed, one below
    // the count. A count of 0 drops the fixed count to 0, and -3 is taken as 0.
    QTest::newRow("room left") << 2 << 4 << 4 << 2;
    QTest::newRow("count reaches fixed") << 2 << 2 << 2 << 1;
    QTest::newRow("emptied") << 1 << 0 << 0 << 0;
    QTest::newRow("negative") << 1 << -3 << 0 << 0;
}

void TestStringGrid::countsClampTheFixedAreas()
{
    QFETCH(int, fixed);
    QFETCH(int, newCount);
    QFETCH(int, count);
    QFETCH(int, fixedAfter);
    StringGrid grid;
    // The fixed counts are set before the counts, so the count setters are the ones that must
    // clamp them.
    grid.setFixedRows(fixed);
    grid.setFixedCols(fixed);
    grid.setRowCount(newCount);
    grid.setColumnCount(newCount);
    QCOMPARE(grid.rowCount(), count);
    QCOMPARE(grid.columnCount(), count);
    QCOMPARE(grid.fixedRows(), fixedAfter);
    QCOMPARE(grid.fixedCols(), fixedAfter);
}

void TestStringGrid::fixedCountMustStayBelowTheCount()
{
    StringGrid grid;
    grid.setRowCount(3);
    try {
        grid.setFixedRows(3);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.className(), QStringLiteral("EInvalidGridOperation"));
        QCOMPARE(e.message(), QStringLiteral("Fixed row count must be less than row count"));
    }
    // A rejected call leaves the default of one fixed row.
    QCOMPARE(grid.fixedRows(), 1);
    // 5 equals the default column count and -1 is negative; both are rejected.
    QVERIFY_THROWS_EXCEPTION(Exception, grid.setFixedCols(5));
    QVERIFY_THROWS_EXCEPTION(Exception, grid.setFixedCols(-1));
    grid.setRowCount(0);
    // Zero fixed rows is accepted even on an empty grid, where "less than the count" cannot hold.
    grid.setFixedRows(0);
    QCOMPARE(grid.fixedRows(), 0);
}

void TestStringGrid::widthsAreTakenAsGiven()
{
    StringGrid grid;
    QCOMPARE(grid.columnWidth(0), 64);
    QCOMPARE(grid.rowHeight(0), 24);
    // Widths of 0 and 5 are stored as given, with no minimum applied.
    grid.setColumnWidth(1, 0);
    grid.setColumnWidth(2, 5);
    QCOMPARE(grid.columnWidth(1), 0);
    QCOMPARE(grid.columnWidth(2), 5);

    grid.setColumnCaption(2, QStringLiteral("Qty"));
    grid.setColumnAlignment(2, Qt::AlignRight);
    QCOMPARE(grid.columnCaption(2), QStringLiteral("Qty"));
    QCOMPARE(grid.columnAlignment(2), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(grid.columnCaption(9), QString());
    // Shrinking to 2 and growing back to 3 leaves column 2 without its caption, so captions go
    // with the removed columns.
    grid.setColumnCount(2);
    grid.setColumnCount(3);
    QCOMPARE(grid.columnCaption(2), QString());
}

QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
