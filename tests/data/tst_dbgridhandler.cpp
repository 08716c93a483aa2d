/*
 * Drives TCommDBGridHandler through real DbGrid widgets. Each test builds a MemTable-backed grid
 * in a dialog with GridForm and attaches the helper. It then uses key presses, title clicks, mouse
 * moves and direct calls, and checks the dataset position, index name, sort mark and what the view
 * shows. GridForm makes the helper only after the grid has its dataset and columns, because the
 * helper's constructor refuses a grid without a data source. A position is written as
 * recNo:selected column, and the Enter tables use that notation.
 */
#include "data/uCommDBGridHandler.h"
#include "platform/core/Exception.h"
#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlQuery.h"
#include "platform/ui/DbGrid.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

// Real grids on the offscreen platform. The grid sits in a dialog with a default button, as on
// the forms: an Enter the grid lets through would click that button.

namespace {

// Runs f and answers the message of the Exception it raised ("" when none was raised).
QString raised(const std::function<void()> &f, QString *className = nullptr)
{
    // Catching const Exception& also catches derived classes such as EListError; any other throw
    // passes through to the test runner, and the class name is written only when a pointer is
    // given.
    try {
        f();
    } catch (const Exception &e) {
        if (className)
            *className = e.className();
        return e.message();
    }
    // An empty result means f returned normally, so callers can tell "no error" from any message.
    return QString();
}

// Values are assigned by field position, so the list must follow the table's field order; post()
// commits each record before the next append.
void addRow(MemTable &t, const QVariantList &values)
{
    t.append();
    for (int i = 0; i < values.size(); ++i)
        t.field(i)->setValue(values[i]);
    t.post();
}

// Members are destroyed in reverse order: the helper goes first while its grid still exists, then
// the dialog deletes the grid and button, and the table they show goes last.
struct GridForm
{
    MemTable table;
    QDialog dialog;
    // Owned by the dialog as its child, so the raw pointer needs no delete.
    DbGrid *grid = nullptr;
    QPushButton *okButton = nullptr;
    std::unique_ptr<TCommDBGridHandler> handler;

    // String fields named as given, one column each; the helper made on the grid.
    explicit GridForm(const QStringList &fields, FieldType type = ftString)
    {
        for (const QString &f : fields)
            table.addField(f, type, 40);
        auto *layout = new QVBoxLayout(&dialog);
        grid = new DbGrid(&dialog);
        okButton = new QPushButton(QStringLiteral("OK"), &dialog);
        // As the default button, it is clicked by any Enter the grid does not consume; the
        // okClicks spies count those clicks.
        okButton->setDefault(true);
        layout->addWidget(grid);
        layout->addWidget(okButton);
        grid->setDataSet(&table);
        for (const QString &f : fields)
            grid->addColumn(f, f, 60);
        // Made after setDataSet and the columns; createNeedsDataSource shows construction raises
        // when the grid has no dataset.
        handler = std::make_unique<TCommDBGridHandler>(grid, true, true);
        dialog.resize(480, 300);
        // Shown so the header has real section geometry for clickTitle and the mouse tests, and
        // key clicks reach the grid.
        dialog.show();
    }

    // The displayed text of a grid cell.
    QString cell(int row, int col) const { return grid->model()->data(grid->model()->index(row, col)).toString(); }
    // Rows are read in view order, so sorting is checked as it appears on screen, not as the table
    // stores it.
    QStringList shownColumn(int col) const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << cell(r, col);
        return out;
    }
    // recNo is 1-based and the selected index is a 0-based column: the first record with the third
    // column selected reads "1:2".
    QString position() const { return QStringLiteral("%1:%2").arg(table.recNo()).arg(grid->selectedIndex()); }
    void clickTitle(int col)
    {
        QHeaderView *h = grid->horizontalHeader();
        // Aims at the middle of the section in viewport coordinates, so the click lands on column
        // col wherever the header is scrolled.
        const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    void moveMouse(QWidget *target, const QPoint &pos)
    {
        // A move with no buttons pressed, sent directly so it is handled before the call returns
        // and the cursor can be checked at once.
        QMouseEvent move(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
};

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
class TestDbGridHandler : public QObject
{
    Q_OBJECT

private slots:
    void createNeedsDataSource();
    void enterNavigation_data();
    void enterNavigation();
    void enterCommitsOpenEditor();
    void firstColIndexErrors();
    void columnsChangedAfterCreate();
    void titleClickSorting();
    void titleCursor();
    void columnVisibilityText_data();
    void columnVisibilityText();
    void positions();
    void nestedControls();
    void moveRowSwapsOnScreen_data();
    void moveRowSwapsOnScreen();
    void otherDataSetKinds();
    void freedHelperLeavesGridAlone();
    void checkBoxCells();
};

// A grid with no dataset makes construction raise a plain Exception, and the failed constructor
// leaves no key-down hook on the grid.
void TestDbGridHandler::createNeedsDataSource()
{
    DbGrid grid;
    QString className;
    QCOMPARE(raised([&] { TCommDBGridHandler h(&grid, true, true); }, &className),
             QStringLiteral("TCommDBGridHandler.Create: Grid has no data source."));
    QCOMPARE(className, QStringLiteral("Exception"));
    QVERIFY(!grid.onKeyDown());
}

void TestDbGridHandler::enterNavigation_data()
{
    // -1 leaves the helper's default first column in place.
    QTest::addColumn<int>("firstCol"); // -1: not set
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QList<int>>("tabStopOff");
    QTest::addColumn<QList<int>>("useTabStopOff");
    QTest::addColumn<QString>("start");    // recNo:col
    QTest::addColumn<QString>("expected"); // position after each Enter

    // Four columns A..D, three rows.
    QTest::newRow("row end wraps, last row stays") << -1 << QList<int>{} << QList<int>{} << QList<int>{} << "1:2"
                                                   << "1:3 2:0 2:1 2:2 2:3 3:0 3:1 3:2 3:3 3:3 3:3";
    // With first column 2, a wrap lands on column 2 instead of 0: 1:3 goes to 2:2. On the last
    // row, Enter at the final stop stays put, which is why 3:3 repeats.
    QTest::newRow("first column 2") << 2 << QList<int>{} << QList<int>{} << QList<int>{} << "1:2"
                                    << "1:3 2:2 2:3 3:2 3:3 3:3";
    // Column 1 is hidden, so Enter from 0 goes to 2, and the wrap after 3 still starts the next
    // row at 0.
    QTest::newRow("hidden column skipped") << -1 << QList<int>{1} << QList<int>{} << QList<int>{} << "1:0"
                                           << "1:2 1:3 2:0 2:2";
    QTest::newRow("tab stop off skipped") << -1 << QList<int>{} << QList<int>{2} << QList<int>{} << "1:0"
                                          << "1:1 1:3 2:0 2:1 2:3";
    // With 0 and 3 out of use, the wrap lands on 1, the first column still in use: 1:2 goes to
    // 2:1, and 3:1 ends the list.
    QTest::newRow("use tab stop off skipped, also as first")
        << -1 << QList<int>{} << QList<int>{} << QList<int>{0, 3} << "1:1"
        << "1:2 2:1 2:2 3:1";
}

void TestDbGridHandler::enterNavigation()
{
    QFETCH(int, firstCol);
    QFETCH(QList<int>, hidden);
    QFETCH(QList<int>, tabStopOff);
    QFETCH(QList<int>, useTabStopOff);
    QFETCH(QString, start);
    QFETCH(QString, expected);

    GridForm form({"A", "B", "C", "D"});
    for (int r = 1; r <= 3; ++r)
        addRow(form.table,
               {QStringLiteral("a%1").arg(r), QStringLiteral("b%1").arg(r), QStringLiteral("c%1").arg(r),
                QStringLiteral("d%1").arg(r)});
    TCommDBGridHandler &h = *form.handler;
    if (firstCol >= 0)
        h.SetFirstColIndex(firstCol);
    for (int c : hidden)
        h.SetColumnVisible(c, false);
    for (int c : tabStopOff)
        h.SetColTabStop(c, false);
    for (int c : useTabStopOff)
        h.SetUseColTabStop(c, false);
    // start is "recNo:col"; both parts are applied before any key is pressed.
    const QStringList s = start.split(u':');
    form.table.setRecNo(s[0].toInt());
    h.SelectColumn(s[1].toInt());
    // Confirms the start position took effect, so a mismatch later is caused by Enter alone.
    QCOMPARE(form.position(), start);

    QSignalSpy okClicks(form.okButton, &QPushButton::clicked);
    QStringList seen;
    // One Enter per expected position, so the list length sets the number of key presses.
    for (int i = 0; i < expected.split(u' ').size(); ++i) {
        QTest::keyClick(form.grid, Qt::Key_Return);
        seen << form.position();
        // The view shows the same cell as the dataset and the helper.
        QCOMPARE(form.grid->currentIndex().row(), form.table.recNo() - 1);
    }
    QCOMPARE(seen.join(u' '), expected);
    // No OK click, even for the presses on the last cell that do not move: the grid consumes every
    // Enter.
    QCOMPARE(okClicks.count(), 0);
}

// Enter inside an open cell editor writes the typed text, posts the record back to browse and
// moves one column right, still without clicking OK.
void TestDbGridHandler::enterCommitsOpenEditor()
{
    GridForm form({"A", "B", "C"});
    addRow(form.table, {"a1", "b1", "c1"});
    addRow(form.table, {"a2", "b2", "c2"});
    const QModelIndex cell = form.grid->model()->index(0, 1);
    form.grid->setCurrentIndex(cell);
    form.grid->edit(cell);
    // The open editor is fetched as the cell's index widget, and the test needs it to be a line
    // edit.
    auto *editor = qobject_cast<QLineEdit *>(form.grid->indexWidget(cell));
    QVERIFY(editor);
    editor->setText(QStringLiteral("typed"));
    QSignalSpy okClicks(form.okButton, &QPushButton::clicked);
    QTest::keyClick(editor, Qt::Key_Return);

    QCOMPARE(form.table.state(), DataSet::dsBrowse);
    QCOMPARE(form.table.valueAt(0, 1).toString(), QStringLiteral("typed"));
    QCOMPARE(form.position(), QStringLiteral("1:2"));
    QCOMPARE(okClicks.count(), 0);
}

void TestDbGridHandler::firstColIndexErrors()
{
    GridForm form({"A", "B", "C"});
    TCommDBGridHandler &h = *form.handler;
    QString className;
    // Out-of-range indices raise a plain Exception whose message carries the bad index, for both 9
    // and -1.
    QCOMPARE(raised([&] { h.SetFirstColIndex(9); }, &className),
             QStringLiteral("TCommDBGridHandler.SetFirstColIndex> Invalid column index 9"));
    QCOMPARE(className, QStringLiteral("Exception"));
    QCOMPARE(raised([&] { h.SetFirstColIndex(-1); }),
             QStringLiteral("TCommDBGridHandler.SetFirstColIndex> Invalid column index -1"));

    // Visibility is not looked at: a hidden first column is still the first column.
    h.SetFirstColIndex(1);
    h.SetColumnVisible(1, false);
    QCOMPARE(h.GetFirstColIndex(), 1);
    // Columns before the first column report no tab stop.
    QVERIFY(!h.GetColTabStop(0));
    // No tab stop from the first column on: the first column itself.
    h.SetColTabStop(1, false);
    h.SetColTabStop(2, false);
    QCOMPARE(h.GetFirstColIndex(), 1);
    // An index past the last column reports no tab stop instead of raising.
    QVERIFY(!h.GetColTabStop(7));
}

void TestDbGridHandler::columnsChangedAfterCreate()
{
    GridForm form({"A", "B", "C", "D"});
    TCommDBGridHandler &h = *form.handler;
    h.SetColTabStop(1, false);

    // A column put in front moves the switches along with their columns; a new one is a stop.
    form.grid->insertColumn(0, GridColumn{QStringLiteral("D"), QStringLiteral("D2")});
    // After inserting at 0, B's switch moves from 1 to 2 and the new column is a stop.
    QCOMPARE(form.grid->columnCount(), 5);
    QVERIFY(h.GetColTabStop(0));
    QVERIFY(!h.GetColTabStop(2));
    QVERIFY(h.GetColTabStop(4));
    // Removing the inserted column shifts B's switch back to index 1.
    form.grid->removeColumn(0);
    QVERIFY(!h.GetColTabStop(1));
    QVERIFY(!h.GetColTabStop(4));

    // The field name matches without regard to case ("b" finds B). B's switch travels with it to
    // 3, giving A C D B, so C, now at 1, keeps its stop.
    QVERIFY(h.MoveColumn(QStringLiteral("b"), 3));
    QCOMPARE(h.GetColumnFieldname(3, QString()), QStringLiteral("B"));
    QVERIFY(!h.GetColTabStop(3));
    QVERIFY(h.GetColTabStop(1));
    // An unknown field name makes MoveColumn return false instead of raising.
    QVERIFY(!h.MoveColumn(QStringLiteral("NONE"), 0));
    QString className;
    // With four columns, target 4 raises EListError and leaves the order unchanged, so column 0 is
    // still A.
    QCOMPARE(raised([&] { h.MoveColumn(0, 4); }, &className), QStringLiteral("List index out of bounds (4)"));
    QCOMPARE(className, QStringLiteral("EListError"));
    QCOMPARE(h.GetColumnFieldname(0, QString()), QStringLiteral("A"));

    // A column added at the end is reached by Enter.
    form.grid->addColumn(QStringLiteral("A"), QStringLiteral("again"));
    // The fifth column "again" sits at index 4; Enter from 3 goes there instead of wrapping, so
    // columns added after the helper are tracked.
    addRow(form.table, {"a", "b", "c", "d"});
    h.SelectColumn(3);
    QTest::keyClick(form.grid, Qt::Key_Return);
    QCOMPARE(form.position(), QStringLiteral("1:4"));
}

void TestDbGridHandler::titleClickSorting()
{
    GridForm form({"CODE", "NAME"});
    TCommDBGridHandler &h = *form.handler;
    // Only fields added with AddIndexField sort on a title click; CODE is left out here.
    h.AddIndexField(QStringLiteral("NAME"));
    QVERIFY(h.ExistIndexField(QStringLiteral("NAME")));
    QVERIFY(!h.ExistIndexField(QStringLiteral("CODE")));
    QCOMPARE(h.GetIndexFieldCount(), 1);
    addRow(form.table, {"1", "나"});
    // Code 2 gets a NULL name, which sorts ahead of every text in ascending order.
    addRow(form.table, {"2", QVariant()});
    addRow(form.table, {"3", "가"});
    addRow(form.table, {"4", "다"});
    addRow(form.table, {"5", "Apple"});
    QHeaderView *header = form.grid->horizontalHeader();

    struct Step
    {
        const char *index;
        const char *codes;
        Qt::SortOrder order;
    };
    // Each click on NAME toggles the direction, starting ascending. The index is named field_asc
    // or field_desc and the header mark follows it. Ascending shows the NULL name, then Apple,
    // then the Hangul names in order.
    const Step steps[] = {
        {"NAME_asc", "2 5 3 1 4", Qt::AscendingOrder},
        {"NAME_desc", "4 1 3 5 2", Qt::DescendingOrder},
        {"NAME_asc", "2 5 3 1 4", Qt::AscendingOrder},
    };
    for (const Step &step : steps) {
        form.clickTitle(1);
        QCOMPARE(form.table.indexName(), QString::fromLatin1(step.index));
        QCOMPARE(form.shownColumn(0).join(u' '), QString::fromLatin1(step.codes));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), step.order);
    }
    // The NULL name is displayed as empty text.
    QCOMPARE(form.shownColumn(1).first(), QString()); // the NULL name

    // A title without an index pair leaves order and mark alone.
    form.clickTitle(0);
    // CODE is not an index field yet, so clicking its title changes neither the index nor the
    // mark.
    QCOMPARE(form.table.indexName(), QStringLiteral("NAME_asc"));
    QCOMPARE(header->sortIndicatorSection(), 1);

    // isDesc only picks the first direction; the name compares with regard to case.
    h.AddIndexField(QStringLiteral("CODE"));
    // For a field not currently ordered, isDesc true starts descending; calling again toggles to
    // ascending.
    h.SetOrToggleIndexField(QStringLiteral("CODE"), true);
    QCOMPARE(form.table.indexName(), QStringLiteral("CODE_desc"));
    h.SetOrToggleIndexField(QStringLiteral("CODE"), true);
    QCOMPARE(form.table.indexName(), QStringLiteral("CODE_asc"));
    // "code" counts as a different field from CODE, so it starts descending again, and the index
    // name keeps the spelling passed in.
    h.SetOrToggleIndexField(QStringLiteral("code"), true);
    QCOMPARE(form.table.indexName(), QStringLiteral("code_desc"));
}

void TestDbGridHandler::titleCursor()
{
    GridForm form({"CODE", "NAME"});
    QHeaderView *header = form.grid->horizontalHeader();
    const QPoint onTitle(header->sectionViewportPosition(0) + 10, header->height() / 2);
    // A point inside the data area, in grid viewport coordinates.
    const QPoint onCell(10, 5);

    // No sort field: the cursor is left alone.
    form.moveMouse(header->viewport(), onTitle);
    // WA_SetCursor tells whether a cursor has been set explicitly on the grid; unset means the
    // default is in force.
    QVERIFY(!form.grid->testAttribute(Qt::WA_SetCursor));

    form.handler->AddIndexField(QStringLiteral("CODE"));
    form.moveMouse(header->viewport(), onTitle);
    // Once a sort field exists, hovering over its title sets the pointing hand on the grid.
    QVERIFY(form.grid->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(form.grid->cursor().shape(), Qt::PointingHandCursor);
    form.moveMouse(form.grid->viewport(), onCell);
    // Moving onto a data cell unsets the cursor again, instead of leaving the hand behind.
    QVERIFY(!form.grid->testAttribute(Qt::WA_SetCursor));
}

void TestDbGridHandler::columnVisibilityText_data()
{
    // The text is FIELD=value items separated by ';', in column order.
    QTest::addColumn<QString>("before"); // GetColumnVisible() before
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");

    QTest::newRow("round trip") << "CODE=1;NAME=1;QTY=1"
                                << "CODE=1;NAME=0;QTY=1"
                                << "CODE=1;NAME=0;QTY=1";
    // Only a value of exactly 0 hides. An empty value, "yes" and " 0" with a space all show, and
    // "code" still matches CODE.
    QTest::newRow("only 0 hides") << "CODE=0;NAME=0;QTY=0"
                                  << "code=;NAME=yes;QTY= 0"
                                  << "CODE=1;NAME=1;QTY=1";
    // An item without '=' shows its column and stops parsing, so the QTY=0 after it is never
    // applied.
    QTest::newRow("item without = shows and ends") << "CODE=0;NAME=0;QTY=1"
                                                   << "CODE=1;NAME;QTY=0"
                                                   << "CODE=1;NAME=1;QTY=1";
    // Keys are trimmed, so " QTY " hides QTY. An empty key, an unknown key and the trailing empty
    // item change nothing.
    QTest::newRow("unknown and empty keys ignored") << "CODE=1;NAME=1;QTY=1"
                                                    << " =0;XX=0; QTY =0;"
                                                    << "CODE=1;NAME=1;QTY=0";
}

void TestDbGridHandler::columnVisibilityText()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QString, after);

    GridForm form({"CODE", "NAME", "QTY"});
    TCommDBGridHandler &h = *form.handler;
    // before is applied first, so each row starts from a known state rather than the all-visible
    // default.
    h.SetColumnVisible(before);
    QCOMPARE(h.GetColumnVisible(), before);
    h.SetColumnVisible(text);
    QCOMPARE(h.GetColumnVisible(), after);
    // The grid's own hidden flags must follow the helper's view of visibility for every column.
    for (int c = 0; c < 3; ++c)
        QCOMPARE(form.grid->isColumnHidden(c), !h.GetColumnVisible(c));
}

void TestDbGridHandler::positions()
{
    GridForm form({"CODE"});
    TCommDBGridHandler &h = *form.handler;
    // With no rows, the row index and record number read -1 and the count is 0; SetRowIndex on an
    // empty table does not raise.
    QCOMPARE(h.GetRowIndex(), -1);
    QCOMPARE(h.GetRecNo(), -1);
    QCOMPARE(h.GetRecordCount(), 0);
    h.SetRowIndex(3); // no rows: nothing, no error
    for (int r = 1; r <= 3; ++r)
        addRow(form.table, {QString::number(r)});

    // A row index past the end goes to the last record, while -5 leaves the position where it was,
    // at record 3.
    h.SetRowIndex(1000);
    QCOMPARE(form.table.recNo(), 3);
    QVERIFY(h.IsLastRow());
    h.SetRowIndex(-5);
    QCOMPARE(form.table.recNo(), 3);
    // The row index is 0-based and SetRecNo is 1-based: record 2 is row 1, and the view's current
    // row follows.
    h.SetRowIndex(0);
    QCOMPARE(h.GetRowIndex(), 0);
    QVERIFY(h.IsFirstRow());
    h.SetRecNo(2);
    QCOMPARE(h.GetRowIndex(), 1);
    QCOMPARE(form.grid->currentIndex().row(), 1);
    // With three rows, the valid row indices are 0 to 2.
    QVERIFY(h.IsValidRowIndex(2));
    QVERIFY(!h.IsValidRowIndex(3));

    h.SetRecNo(3);
    // The argument is added to the current record and not checked against the count: 3+1 gives 4.
    // The selected column 0 is saved with it.
    h.SavePosition(1);
    QCOMPARE(h.SavedRecNo(), 4);
    QCOMPARE(h.SavedSelectedIndex(), 0);
    // The current record 3 differs from the saved 4.
    QVERIFY(!h.IsSavedPosition(false));
    h.SetRecNo(1);
    h.RestorePosition(); // 4 is past the end: the last record
    QCOMPARE(form.table.recNo(), 3);
    // 3-10 would be -7; the stored value is raised to 1, the first record.
    h.SavePosition(-10);
    QCOMPARE(h.SavedRecNo(), 1);
    h.SetRecNo(1);
    QVERIFY(h.IsSavedPosition(true));

    // Once the table is closed, the row index reads -1, and SavePosition stores -1 for both record
    // and column.
    form.table.close();
    QCOMPARE(h.GetRowIndex(), -1);
    h.SetRowIndex(1);
    h.RestorePosition();
    QVERIFY(!h.IsSavedPosition(false));
    h.SavePosition(1);
    QCOMPARE(h.SavedRecNo(), -1);
    QCOMPARE(h.SavedSelectedIndex(), -1);
}

void TestDbGridHandler::nestedControls()
{
    GridForm form({"CODE"});
    TCommDBGridHandler &h = *form.handler;
    QSignalSpy resets(form.grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(form.grid->model(), &QAbstractItemModel::rowsInserted);

    // Disables nest: two calls need two EnableControls before the grid updates again.
    h.DisableControls();
    h.DisableControls();
    QVERIFY(h.ControlsDisabled());
    QVERIFY(form.grid->updating());
    for (int r = 1; r <= 50; ++r)
        addRow(form.table, {QString::number(r)});
    h.EnableControls();
    QVERIFY(h.ControlsDisabled());
    // After only one enable, the grid still holds scrolling and the view still shows none of the
    // 50 rows.
    QVERIFY(form.grid->scrollDisabled());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(form.grid->model()->rowCount(), 0);
    // First(false) moves the dataset while disabled. The last enable brings the view up to date
    // with one model reset instead of 50 row inserts, and the first row current.
    h.First(false);
    h.EnableControls();
    QVERIFY(!h.ControlsDisabled());
    QVERIFY(!form.grid->updating());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(form.grid->model()->rowCount(), 50);
    QCOMPARE(form.grid->currentIndex().row(), 0);

    // Clear empties and keeps the table open, with its index pairs.
    h.AddIndexField(QStringLiteral("CODE"));
    h.SetIndexField(QStringLiteral("CODE"), true);
    // Clear empties the rows but keeps the table active, its current index and the added index
    // field.
    h.Clear();
    QVERIFY(form.table.active());
    QCOMPARE(form.grid->model()->rowCount(), 0);
    QCOMPARE(form.table.indexName(), QStringLiteral("CODE_desc"));
    QCOMPARE(h.GetIndexFieldCount(), 1);
}

void TestDbGridHandler::moveRowSwapsOnScreen_data()
{
    QTest::addColumn<QString>("index"); // current index while moving
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("recNo");

    // SEQ 1..4 with NAME D C B A: each index below shows that order.
    for (const char *index : {"", "SEQ_asc", "NAME_desc"}) {
        // Rows hold NAME D C B A with SEQ 1 to 4, so the empty index, SEQ ascending and NAME
        // descending all show D C B A. Moving the third row up shows it second, with recNo
        // following it to 2.
        QTest::addRow("up, index '%s'", index) << index << true << 3 << "D B C A" << 2;
        QTest::addRow("down, index '%s'", index) << index << false << 2 << "D B C A" << 3;
        // Up from the first row or down from the last shows no change and keeps the record where
        // it was.
        QTest::addRow("up from first, index '%s'", index) << index << true << 1 << "D C B A" << 1;
        QTest::addRow("down from last, index '%s'", index) << index << false << 4 << "D C B A" << 4;
    }
}

void TestDbGridHandler::moveRowSwapsOnScreen()
{
    QFETCH(QString, index);
    QFETCH(bool, up);
    QFETCH(int, from);
    QFETCH(QString, shown);
    QFETCH(int, recNo);

    GridForm form({"NAME"});
    // The table is closed to add the SEQ field and reopened; the grid gets a matching second
    // column.
    form.table.close();
    form.table.addField(QStringLiteral("SEQ"), ftInteger);
    form.table.open();
    form.grid->addColumn(QStringLiteral("SEQ"), QStringLiteral("Seq"));
    TCommDBGridHandler &h = *form.handler;
    h.AddIndexField(QStringLiteral("SEQ"));
    h.AddIndexField(QStringLiteral("NAME"));
    const char *names[] = {"D", "C", "B", "A"};
    for (int i = 0; i < 4; ++i)
        addRow(form.table, {names[i], i + 1});
    if (!index.isEmpty())
        h.SetIndexField(index.section(u'_', 0, 0), index.endsWith(QLatin1String("_desc")));
    QCOMPARE(form.table.indexName(), index);
    QCOMPARE(form.shownColumn(0).join(u' '), QStringLiteral("D C B A"));
    form.table.setRecNo(from);
    // The name on the starting row, read before the move, to check that the current record is
    // still the moved one.
    const QString moved = form.cell(from - 1, 0);
    QSignalSpy resets(form.grid->model(), &QAbstractItemModel::modelReset);

    if (up)
        h.MoveUp(QStringLiteral("SEQ"));
    else
        h.MoveDown(QStringLiteral("SEQ"));

    QCOMPARE(form.shownColumn(0).join(u' '), shown);
    // SEQ still reads 1 2 3 4 top to bottom after the move.
    QCOMPARE(form.shownColumn(1).join(u' '), QStringLiteral("1 2 3 4"));
    QCOMPARE(form.table.recNo(), recNo);
    QCOMPARE(form.grid->currentIndex().row(), recNo - 1);
    QCOMPARE(form.table.fieldByName(QStringLiteral("NAME"))->asString(), moved);
    QVERIFY(!h.ControlsDisabled());
    // One model reset per move, and controls are enabled again afterwards.
    QCOMPARE(resets.count(), 1);
    // The title mark names the order shown.
    QCOMPARE(form.grid->sortIndicatorField(), form.table.indexName().section(u'_', 0, 0));
}

void TestDbGridHandler::otherDataSetKinds()
{
    // %1 is replaced by the name of the refusing method.
    const QString refusal = QStringLiteral("TCommDBGridHandler.%1: Use TRxMemoryData/TJvMemoryData/TClientDataSet.");

    // A query library's dataset on a real embedded database: emptied by Clear, refused by moves.
    TestDatabase db;
    const QString path = db.create(QStringLiteral("grid.fdb"));
    // An empty path means creation failed; lastError gives the reason in the failure message.
    QVERIFY2(!path.isEmpty(), qPrintable(db.lastError()));
    QtDbConnection connection;
    connection.setProtocol(QStringLiteral("firebird-2.1"));
    connection.setDatabase(path);
    connection.setUser(QStringLiteral("SYSDBA"));
    connection.connect();
    SqlQuery query(&connection);
    // Two rows, SEQ 1 and 2.
    query.setSql(QStringLiteral("SELECT 1 AS SEQ FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE"));
    DbGrid grid;
    grid.setDataSet(&query);
    grid.addColumn(QStringLiteral("SEQ"), QStringLiteral("Seq"));
    TCommDBGridHandler h(&grid, true, false);
    QVERIFY(query.active());
    QCOMPARE(h.GetRecordCount(), 2);
    // On this kind of dataset, AddIndexField records nothing: the field is not found and the count
    // stays 0.
    h.AddIndexField(QStringLiteral("SEQ"));
    QVERIFY(!h.ExistIndexField(QStringLiteral("SEQ")));
    QCOMPARE(h.GetIndexFieldCount(), 0);

    QString className;
    // On the first record, MoveUp raises the refusal as a plain Exception, and controls are left
    // enabled.
    QCOMPARE(raised([&] { h.MoveUp(QStringLiteral("SEQ")); }, &className), refusal.arg("MoveUp"));
    QCOMPARE(className, QStringLiteral("Exception"));
    QVERIFY(!h.ControlsDisabled());
    h.Last();
    // On the last record, MoveDown is refused the same way.
    QCOMPARE(raised([&] { h.MoveDown(QStringLiteral("SEQ")); }), refusal.arg("MoveDown"));
    // With a row to swap the read-only query fails with its own error, updates back on.
    const QString own = raised([&] { h.MoveUp(QStringLiteral("SEQ")); });
    QVERIFY(!own.isEmpty() && own != refusal.arg("MoveUp"));
    QVERIFY(!h.ControlsDisabled());

    // Clear empties the query and keeps it active; with no rows, the row index reads -1.
    h.Clear();
    QVERIFY(query.active());
    QCOMPARE(h.GetRecordCount(), 0);
    QCOMPARE(grid.model()->rowCount(), 0);
    QCOMPARE(h.GetRowIndex(), -1);

    // Any other kind is refused by Clear too.
    DataSet plain;
    plain.addField(QStringLiteral("SEQ"), ftInteger);
    DbGrid plainGrid;
    plainGrid.setDataSet(&plain);
    TCommDBGridHandler p(&plainGrid, true, false);
    QVERIFY(plain.active());
    // A bare DataSet is refused by both Clear and MoveUp, each message naming the method.
    QCOMPARE(raised([&] { p.Clear(); }), refusal.arg("Clear"));
    QCOMPARE(raised([&] { p.MoveUp(QStringLiteral("SEQ")); }), refusal.arg("MoveUp"));
}

void TestDbGridHandler::freedHelperLeavesGridAlone()
{
    GridForm form({"A", "B"});
    // The first helper is dropped, so the hooks set below belong to the grid before any helper.
    form.handler.reset();
    int keyDowns = 0;
    int moves = 0;
    form.grid->setOnKeyDown([&](int &, Qt::KeyboardModifiers) { ++keyDowns; });
    form.grid->setOnMouseMove([&](Qt::KeyboardModifiers, const QPoint &) { ++moves; });
    form.grid->setOnDrawColumnCell(nullptr);

    // This helper is made after the grid's key and mouse hooks and calls them before its own
    // handling.
    auto helper = std::make_unique<TCommDBGridHandler>(form.grid, true, true);
    helper->AddIndexField(QStringLiteral("A"));
    addRow(form.table, {"a1", "b1"});
    addRow(form.table, {"a2", "b2"});
    int draws = 0;
    // Set while the helper is alive; freeing the helper puts back the draw hook it found, which
    // was null.
    form.grid->setOnDrawColumnCell([&](const DbGridCell &) { ++draws; });
    form.table.first();
    QSignalSpy okClicks(form.okButton, &QPushButton::clicked);

    // Alive: the earlier hooks run first, then the helper's.
    QTest::keyClick(form.grid, Qt::Key_Return);
    QCOMPARE(keyDowns, 1);
    QCOMPARE(form.position(), QStringLiteral("1:1"));
    QCOMPARE(okClicks.count(), 0);

    // Freeing the helper restores the grid's own hooks. Key-down still counts, but Enter no longer
    // moves and reaches OK, mouse moves reach the grid's hook, and title clicks stop sorting.
    helper.reset();
    QHeaderView *header = form.grid->horizontalHeader();
    QTest::keyClick(form.grid, Qt::Key_Return);
    QCOMPARE(keyDowns, 2);
    QCOMPARE(form.position(), QStringLiteral("1:1"));
    QCOMPARE(okClicks.count(), 1); // the grid no longer swallows Enter
    form.moveMouse(header->viewport(), QPoint(10, header->height() / 2));
    QCOMPARE(moves, 1);
    QVERIFY(!form.grid->testAttribute(Qt::WA_SetCursor));
    form.clickTitle(0);
    QCOMPARE(form.table.indexName(), QString());
    QVERIFY(!form.grid->onDrawColumnCell());
    // grab() forces a paint; no draws are counted, because the hook set while the helper lived is
    // gone.
    form.grid->grab();
    QCOMPARE(draws, 0);

    // A grid that goes first leaves its helper nothing to undo.
    auto orphan = std::make_unique<TCommDBGridHandler>(form.grid, false, true);
    // The grid is deleted while this helper lives: the helper then reads Grid() as null and a
    // record count of -1, and freeing it afterwards touches no grid.
    delete form.grid;
    QCOMPARE(orphan->Grid(), nullptr);
    QCOMPARE(orphan->GetRecordCount(), -1);
    orphan.reset();
}

void TestDbGridHandler::checkBoxCells()
{
    GridForm form({"NAME"});
    form.table.close();
    form.table.addField(QStringLiteral("DONE"), ftBoolean);
    form.table.open();
    form.grid->addColumn(QStringLiteral("DONE"), QStringLiteral("Done"));
    addRow(form.table, {"x", true});
    addRow(form.table, {"y", false});
    addRow(form.table, {"z", true});
    TCommDBGridHandler &h = *form.handler;
    // NAME is the selected column and record 1 is current before painting.
    form.grid->setSelectedIndex(0);
    form.table.setRecNo(1);

    QMap<QPair<int, int>, QRect> rects;
    // Each drawn cell's rect is recorded; row 2 is drawn through the inactive check-box method and
    // the rest through the active one.
    form.grid->setOnDrawColumnCell([&](const DbGridCell &cell) {
        rects[{cell.row, cell.dataCol}] = cell.rect;
        if (cell.row == 2)
            h.DrawColumnCellForCheckboxInactive(cell);
        else
            h.DrawColumnCellForCheckbox(cell);
    });
    // Grabbing the viewport paints every visible cell through the hook above.
    const QImage image = form.grid->viewport()->grab().toImage();
    QVERIFY(rects.contains({1, 1}) && rects.contains({2, 1}));
    const auto region = [&](int row, int col) { return image.copy(rects[{row, col}]); };

    const QImage checked = region(0, 1);
    const QImage unchecked = region(1, 1);
    const QImage inactive = region(2, 1);
    QVERIFY(checked != unchecked);
    QVERIFY(inactive != unchecked);
    // Inset by 2 pixels: the cell's edge keeps the background it was filled with.
    const QColor background = unchecked.pixelColor(0, 0);
    // The two top and two bottom pixel rows of unchecked and inactive cells must match that fill,
    // across the whole width.
    for (const QImage &img : {unchecked, inactive}) {
        for (int x = 0; x < img.width(); ++x)
            for (int y : {0, 1, img.height() - 2, img.height() - 1})
                QCOMPARE(img.pixelColor(x, y), background);
    }
    // A text column is drawn as text: rows "x" and "y" look different.
    QVERIFY(region(0, 0) != region(1, 0));

    // A Boolean column cannot be typed into while it is entered.
    QVERIFY(form.grid->options().testFlag(DbGrid::Editing));
    // The selected column is NAME, which is not Boolean, so Editing stays on.
    h.ColEnterForCheckbox(); // on NAME: nothing
    QVERIFY(form.grid->options().testFlag(DbGrid::Editing));
    h.SelectColumn(1);
    // On the Boolean column, entering clears Editing and every edit trigger, and leaving turns
    // Editing back on.
    h.ColEnterForCheckbox();
    QVERIFY(!form.grid->options().testFlag(DbGrid::Editing));
    QVERIFY(form.grid->editTriggers() == QAbstractItemView::NoEditTriggers);
    h.ColExitForCheckbox();
    QVERIFY(form.grid->options().testFlag(DbGrid::Editing));
}

// QTEST_MAIN creates the application object that the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TestDbGridHandler)
#include "tst_dbgridhandler.moc"
