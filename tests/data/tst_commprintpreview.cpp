/*
 * Tests TCommPrintPreviewColumns, the column and record model the print preview reads, over both a
 * DbGrid and a StringGrid. The DbGrid tests check which grid columns become entries and the title,
 * field, alignment and letter length of each. They also check the record cursor (First, Next, Eof,
 * Seek, AsString, RecordCount) with and without a skipped first line, and that Initialize and
 * Finalize put the dataset's position and controls back. The StringGrid tests check the same
 * entries and cursor over numbered columns and rows. LengthOfWidth, AlignOffset and AlignOffsetF
 * are checked as plain functions on worked numbers. Each test builds its own table and grid and
 * calls Initialize before any cursor call.
 */
#include "data/uCommPrintPreview.h"
#include "platform/core/Exception.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/StringGrid.h"

#include <QFontMetricsF>
#include <QTest>
#include <memory>

namespace {

// CODE, NAME, QTY with n rows "C1".."Cn", names counting down so a sort on NAME reverses them.
std::unique_ptr<MemTable> makeTable(int n)
{
    auto t = std::make_unique<MemTable>();
    t->addField(QStringLiteral("CODE"), ftString, 10);
    t->addField(QStringLiteral("NAME"), ftString, 30);
    t->addField(QStringLiteral("QTY"), ftFloat);
    t->createDataSet();
    for (int i = 1; i <= n; ++i) {
        t->append();
        t->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("C%1").arg(i));
        // Row i is named N(1000 - i): i=1 gives N999 and i=12 gives N988. For the small n used
        // here all names have three digits, so an ascending sort on NAME puts the highest code
        // first.
        t->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("N%1").arg(1000 - i));
        t->fieldByName(QStringLiteral("QTY"))->setAsFloat(i * 1.5);
        t->post();
    }
    // Leaves the table on its first record, so the grid and the model start from a known position.
    t->first();
    return t;
}

// The codes the cursor visits from First to Eof.
QStringList walk(TCommPrintPreviewColumns &cols, TCommPrintPreviewGrid grid)
{
    QStringList codes;
    // The loop ends with the cursor at the end, which the tests then check through Eof and an
    // empty AsString.
    for (cols.First(grid); !cols.Eof(grid); cols.Next(grid))
        codes << cols.AsString(grid, QStringLiteral("CODE"));
    return codes;
}

} // namespace

class TestCommPrintPreview : public QObject
{
    Q_OBJECT

private slots:
    void dataGridColumns();
    void lengths_data();
    void lengths();
    void dataGridCursor_data();
    void dataGridCursor();
    void cursorFollowsTheShownOrder();
    void finalizeRestoresTheDataSet();
    void stringGridColumns();
    void stringGridCursor_data();
    void stringGridCursor();
    void alignOffset_data();
    void alignOffset();
};

// Only columns that are visible, titled and bound to a field of exactly that name print; the
// entries keep the grid's order and take the field's alignment where the column has none.
void TestCommPrintPreview::dataGridColumns()
{
    auto table = makeTable(3);
    DbGrid grid;
    grid.setDataSet(table.get());
    // Of the eight grid columns only 0 (NAME), 6 (QTY) and 7 (CODE) meet every rule. Column 1 is
    // hidden, 2 has no title, 3 names a field the table lacks, 4 differs from CODE only in case,
    // and 5 has no field.
    grid.addColumn(QStringLiteral("NAME"), QStringLiteral("GoodsName"), 120);
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Hidden"), 60);
    grid.setColumnVisible(1, false);
    grid.addColumn(QStringLiteral("CODE"), QString(), 60);
    grid.addColumn(QStringLiteral("PRICE"), QStringLiteral("Missing"), 60);
    grid.addColumn(QStringLiteral("code"), QStringLiteral("Lower case"), 60);
    grid.addColumn(QString(), QStringLiteral("No field"), 60);
    grid.addColumn(QStringLiteral("QTY"), QStringLiteral("Qty"), 80);
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 60);
    // Column 7 becomes entry 2, so its own centring must win over the string field's left
    // alignment.
    grid.setColumnAlignment(7, Qt::AlignHCenter);

    TCommPrintPreviewColumns cols;
    cols.Initialize(&grid, table.get());
    QCOMPARE(cols.GridType(), ppgtDBGrid);
    QCOMPARE(cols.ColCount(), 3);
    const QStringList titles{cols.TitleOf(0), cols.TitleOf(1), cols.TitleOf(2)};
    QCOMPARE(titles, (QStringList{QStringLiteral("GoodsName"), QStringLiteral("Qty"), QStringLiteral("Code")}));
    QCOMPARE(cols.FieldNameOf(1), QStringLiteral("QTY"));
    QVERIFY(cols.UseOf(0) && cols.UseOf(1) && cols.UseOf(2));
    // NAME is a string field and the column sets no alignment, so the entry falls back to left.
    QCOMPARE(cols.AlignOf(0), taLeftJustify);
    QCOMPARE(cols.AlignOf(1), taRightJustify); // the number field's own
    QCOMPARE(cols.AlignOf(2), taCenter);
    const double letter = QFontMetricsF(grid.font()).horizontalAdvance(QLatin1Char('A'));
    // The length is the column's 120 pixels counted in widths of the letter 'A' in the grid's
    // font, the same rule that lengths() checks with fixed numbers.
    QCOMPARE(cols.LengthOf(0), TCommPrintPreviewColumns::LengthOfWidth(120, letter));
    QVERIFY(cols.LengthOf(0) > 5);
    // Titles are matched exactly and by case; an unknown title gives -1.
    QCOMPARE(cols.IndexOfTitle(TCommPrintPreviewGrid(&grid), QStringLiteral("Qty")), 1);
    QCOMPARE(cols.IndexOfTitle(TCommPrintPreviewGrid(&grid), QStringLiteral("qty")), -1);
    // Outside the list: the defaults, nothing raised.
    QCOMPARE(cols.UseOf(3), false);
    QCOMPARE(cols.FieldNameOf(-1), QString());
    QCOMPARE(cols.TitleOf(3), QString());
    QCOMPARE(cols.AlignOf(3), taLeftJustify);
    QCOMPARE(cols.LengthOf(3), 0);

    // A second Initialize starts the list afresh.
    grid.setColumnTitle(0, QString());
    // Column 0 has just lost its title, so only Qty and Code remain; a count of 2 rather than 5
    // shows that the old entries were dropped, not appended to.
    cols.Initialize(&grid, table.get());
    QCOMPARE(cols.ColCount(), 2);
    // Initialize disabled the table's controls; Finalize must enable them again.
    cols.Finalize(&grid, table.get());
    QVERIFY(!table->controlsDisabled());
}

void TestCommPrintPreview::lengths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("letter");
    QTest::addColumn<int>("length");
    // 150 / 7 = 21.43, truncated or rounded to 21.
    QTest::newRow("150/7") << 150 << 7.0 << 21;
    // 105 / 10 = 10.5 rounds to the even 10, and the next row's 11.5 rounds to the even 12, so
    // plain rounding up would fail one of them.
    QTest::newRow("105/10 half to even") << 105 << 10.0 << 10;
    QTest::newRow("115/10 half to even") << 115 << 10.0 << 12;
    // A letter width of 0 gives length 0 instead of a division by zero.
    QTest::newRow("no letter width") << 115 << 0.0 << 0;
}

void TestCommPrintPreview::lengths()
{
    QFETCH(int, width);
    QFETCH(double, letter);
    QFETCH(int, length);
    QCOMPARE(TCommPrintPreviewColumns::LengthOfWidth(width, letter), length);
}

void TestCommPrintPreview::dataGridCursor_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("skipFirstLine");
    QTest::addColumn<int>("recordCount");
    // Skipping the first line counts 25 rows as 24.
    QTest::newRow("25 rows, first line skipped") << 25 << true << 24;
    QTest::newRow("25 rows") << 25 << false << 25;
    // An empty table stays at 0 with the first line skipped; it does not drop to -1.
    QTest::newRow("empty, first line skipped") << 0 << true << 0;
    QTest::newRow("empty") << 0 << false << 0;
}

// A skipped first line lowers the count only: the cursor still visits every record.
void TestCommPrintPreview::dataGridCursor()
{
    QFETCH(int, rows);
    QFETCH(bool, skipFirstLine);
    QFETCH(int, recordCount);
    auto table = makeTable(rows);
    DbGrid grid;
    grid.setDataSet(table.get());
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 60);
    TCommPrintPreviewColumns cols;
    cols.SetSkipFirstLine(skipFirstLine);
    cols.Initialize(&grid, table.get());
    const TCommPrintPreviewGrid g(&grid);
    QCOMPARE(cols.RecordCount(g), recordCount);
    // The walk still visits every record; only RecordCount reflects the skip.
    QCOMPARE(walk(cols, g).size(), rows);
    QVERIFY(cols.Eof(g));
    QCOMPARE(cols.AsString(g, QStringLiteral("CODE")), QString()); // at the end
    cols.Next(g);                                                  // at the end nothing moves
    QVERIFY(cols.Eof(g));
    if (rows > 0) {
        cols.First(g);
        // An unknown field name throws only on a record. With no rows the cursor stays at the end,
        // where AsString returns empty, which is why the check needs rows > 0.
        QVERIFY_THROWS_EXCEPTION(Exception, cols.AsString(g, QStringLiteral("NOPE")));
    }
}

// The cursor walks the table in the order the grid shows; Seek lands where First and Nexts do.
void TestCommPrintPreview::cursorFollowsTheShownOrder()
{
    auto table = makeTable(12);
    // The ascending NAME sort turns C1..C12 into C12..C1, so the cursor must follow the table's
    // shown order and not the order of insertion.
    table->sortOn(QStringLiteral("NAME"));
    DbGrid grid;
    grid.setDataSet(table.get());
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 60);
    TCommPrintPreviewColumns cols;
    cols.SetSkipFirstLine(false);
    cols.Initialize(&grid, table.get());
    const TCommPrintPreviewGrid g(&grid);
    const QStringList codes = walk(cols, g);
    QCOMPARE(codes.first(), QStringLiteral("C12"));
    QCOMPARE(codes.last(), QStringLiteral("C1"));
    // Seeking to 0, 5 and 11 must land on the code the walk met at that index. Only from index 11,
    // the last, does one Next reach Eof.
    for (int idx : {0, 5, 11}) {
        cols.Seek(g, idx);
        QCOMPARE(cols.AsString(g, QStringLiteral("CODE")), codes[idx]);
        cols.Next(g);
        QCOMPARE(cols.Eof(g), idx == 11);
    }
    // Seeking to 12, one past the last record, leaves the cursor at the end.
    cols.Seek(g, 12);
    QVERIFY(cols.Eof(g));
}

void TestCommPrintPreview::finalizeRestoresTheDataSet()
{
    auto table = makeTable(20);
    DbGrid grid;
    grid.setDataSet(table.get());
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 60);
    // The table is placed on record 7, which Finalize must restore after the model has moved the
    // cursor.
    table->setRecNo(7);
    {
        TCommPrintPreviewColumns cols;
        cols.Initialize(&grid, table.get());
        // The model disables the dataset's controls for as long as it walks the records.
        QVERIFY(table->controlsDisabled());
        walk(cols, TCommPrintPreviewGrid(&grid));
        cols.Seek(TCommPrintPreviewGrid(&grid), 3);
        cols.Finalize(&grid, table.get());
        QCOMPARE(table->recNo(), 7);
        QVERIFY(!table->controlsDisabled());

        // A model that goes without Finalize puts the dataset back as well.
        table->setRecNo(9);
        cols.Initialize(&grid, table.get());
        cols.First(TCommPrintPreviewGrid(&grid));
    }
    QCOMPARE(table->recNo(), 9);
    QVERIFY(!table->controlsDisabled());

    // No record to go back to: the controls come back all the same.
    auto empty = makeTable(0);
    TCommPrintPreviewColumns cols;
    // An empty table has no current record to return to, but its controls must still be enabled
    // again.
    cols.Initialize(&grid, empty.get());
    QVERIFY(empty->controlsDisabled());
    cols.Finalize(&grid, empty.get());
    QVERIFY(!empty->controlsDisabled());
}

// Entry c always describes string-grid column c; a column without caption or width is there,
// not in use.
void TestCommPrintPreview::stringGridColumns()
{
    StringGrid grid;
    // Column 0 has a caption and an 80-pixel width. Column 1 has no caption, column 2 has zero
    // width, and column 3 has a caption, the default width and right alignment. That makes entries
    // 0 and 3 in use and 1 and 2 not.
    grid.setColumnCount(4);
    grid.setColumnCaption(0, QStringLiteral("Code"));
    grid.setColumnWidth(0, 80);
    grid.setColumnCaption(2, QStringLiteral("Zero width"));
    grid.setColumnWidth(2, 0);
    grid.setColumnCaption(3, QStringLiteral("Sum"));
    grid.setColumnAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    TCommPrintPreviewColumns cols;
    cols.Initialize(&grid);
    QCOMPARE(cols.GridType(), ppgtStringGrid);
    QCOMPARE(cols.ColCount(), 4);
    const QList<bool> use{cols.UseOf(0), cols.UseOf(1), cols.UseOf(2), cols.UseOf(3)};
    QCOMPARE(use, (QList<bool>{true, false, false, true}));
    // String-grid entries name their column by its number as text, and a column not in use has no
    // field name.
    QCOMPARE(cols.FieldNameOf(3), QStringLiteral("3"));
    QCOMPARE(cols.FieldNameOf(1), QString());
    QCOMPARE(cols.TitleOf(3), QStringLiteral("Sum"));
    // The vertical part of the alignment flags is ignored; right plus vertical centre maps to
    // taRightJustify.
    QCOMPARE(cols.AlignOf(3), taRightJustify);
    const double letter = QFontMetricsF(grid.font()).horizontalAdvance(QLatin1Char('A'));
    QCOMPARE(cols.LengthOf(0), TCommPrintPreviewColumns::LengthOfWidth(80, letter));
    cols.Finalize(&grid);
}

void TestCommPrintPreview::stringGridCursor_data()
{
    QTest::addColumn<bool>("skipFirstLine");
    QTest::addColumn<int>("recordCount");
    QTest::addColumn<QStringList>("visited");
    QStringList rows;
    for (int r = 0; r <= 10; ++r)
        rows << QStringLiteral("r%1").arg(r);
    // The grid holds rows r0..r10. With the first line skipped, 10 records are counted and r1..r10
    // are visited.
    QTest::newRow("11 rows, first line skipped") << true << 10 << rows.mid(1);
    QTest::newRow("11 rows") << false << 11 << rows;
}

void TestCommPrintPreview::stringGridCursor()
{
    QFETCH(bool, skipFirstLine);
    QFETCH(int, recordCount);
    QFETCH(QStringList, visited);
    StringGrid grid;
    grid.setColumnCount(2);
    grid.setRowCount(11);
    for (int r = 0; r <= 10; ++r) {
        grid.setCell(0, r, QStringLiteral("r%1").arg(r));
        grid.setCell(1, r, QStringLiteral("v%1").arg(r));
    }
    TCommPrintPreviewColumns cols;
    cols.SetSkipFirstLine(skipFirstLine);
    cols.Initialize(&grid);
    const TCommPrintPreviewGrid g(&grid);
    QCOMPARE(cols.RecordCount(g), recordCount);
    QStringList seen;
    int nexts = 0;
    // The field name "0" reads column 0 of the current row.
    for (cols.First(g); !cols.Eof(g); cols.Next(g), ++nexts)
        seen << cols.AsString(g, QStringLiteral("0"));
    QCOMPARE(seen, visited);
    // One Next per counted record takes the cursor past the last row, onto Eof.
    QCOMPARE(nexts, recordCount); // Eof after the last row's Next
    QCOMPARE(cols.AsString(g, QStringLiteral("0")), QString());
    cols.Seek(g, 2);
    // Seek counts from the first visited row: with the skip, index 2 is grid row 3 and reads v3;
    // without it, index 2 is row 2 and reads v2.
    QCOMPARE(cols.AsString(g, QStringLiteral("1")), QStringLiteral("v%1").arg(skipFirstLine ? 3 : 2));
    // A field name that is not a number reads column 0, so this gives the same row's r-value as
    // the visit list at index 2.
    QCOMPARE(cols.AsString(g, QStringLiteral("no number")), visited[2]); // column 0
}

void TestCommPrintPreview::alignOffset_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("offset");
    // Centre gives half the width unrounded (20 gives 10, 21 gives 10.5), right gives the full
    // width, and left a fixed 1.
    QTest::newRow("20 centre") << 20 << int(taCenter) << 10.0;
    QTest::newRow("21 centre") << 21 << int(taCenter) << 10.5;
    QTest::newRow("20 right") << 20 << int(taRightJustify) << 20.0;
    QTest::newRow("20 left") << 20 << int(taLeftJustify) << 1.0;
}

void TestCommPrintPreview::alignOffset()
{
    QFETCH(int, w);
    QFETCH(int, alignment);
    QFETCH(double, offset);
    QCOMPARE(AlignOffset(w, TAlignment(alignment)), offset);
    // AlignOffsetF, given the factor 0.2975 that the layout tests also use, must give the same
    // offsets for these cases.
    QCOMPARE(AlignOffsetF(w, TAlignment(alignment), 0.2975), offset);
}

QTEST_MAIN(TestCommPrintPreview)
#include "tst_commprintpreview.moc"
