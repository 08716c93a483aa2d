/*
 * Qt Test cases for DbGrid, a table view that shows a MemTable through a model built from a column
 * list. Each case builds a small table with makeTable, gives the grid the same three columns with
 * addColumns and attaches the table with setDataSet. It then drives either the dataset or the view
 * and checks the other side: model signals and row counts, the current row against recNo, header
 * titles and widths, display and edit text, key and mouse hooks, writes back into fields, painting
 * hooks, and the grid after its dataset is destroyed. ModelSpies counts what any view of
 * grid.model() would hear, and KeyDialog shows which keys get past the grid to its parent.
 */
#include "platform/db/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A table of CODE, NAME, QTY with n rows "C1".."Cn".
std::unique_ptr<MemTable> makeTable(int n)
{
    // QTY holds i * 1000, so grid row r (0-based) holds (r + 1) * 1000; the tests rely on this,
    // for example row 1 displaying 2,000 and row 2 drawing 3000.
    auto t = std::make_unique<MemTable>();
    t->addField(QStringLiteral("CODE"), ftString, 10);
    t->addField(QStringLiteral("NAME"), ftString, 30);
    t->addField(QStringLiteral("QTY"), ftFloat);
    t->createDataSet();
    for (int i = 1; i <= n; ++i) {
        t->append();
        t->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("C%1").arg(i));
        t->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Name %1").arg(i));
        t->fieldByName(QStringLiteral("QTY"))->setAsFloat(i * 1000.0);
        t->post();
    }
    // Leaves the cursor on recNo 1, which is grid row 0, the starting current row the tests
    // expect.
    t->first();
    return t;
}

// NAME and QTY get titles that differ from their field names, so a test can tell header text
// ("GoodsName") from the field name ("NAME") the grid reports; the widths 93, 146 and 80 are
// checked again after resets and moves.
void addColumns(DbGrid &grid)
{
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 93);
    grid.addColumn(QStringLiteral("NAME"), QStringLiteral("GoodsName"), 146);
    grid.addColumn(QStringLiteral("QTY"), QStringLiteral("Qty"), 80);
}

// The signals a view hears from the model.
struct ModelSpies
{
    // The spies connect here, so only signals sent after construction are counted; the tests build
    // them after setDataSet so the first load is not counted.
    explicit ModelSpies(QAbstractItemModel *m)
        : inserted(m, &QAbstractItemModel::rowsInserted), removed(m, &QAbstractItemModel::rowsRemoved),
          changed(m, &QAbstractItemModel::dataChanged), moved(m, &QAbstractItemModel::rowsMoved),
          reset(m, &QAbstractItemModel::modelReset)
    {}
    // Adds up every fine-grained change but leaves modelReset out, so a test can require one reset
    // with no per-row signals beside it.
    int perRow() const { return int(inserted.count() + removed.count() + changed.count() + moved.count()); }
    void clear()
    {
        inserted.clear();
        removed.clear();
        changed.clear();
        moved.clear();
        reset.clear();
    }
    QSignalSpy inserted, removed, changed, moved, reset;
};

// A dialog that records the keys that reach it.
class KeyDialog : public QDialog
{
public:
    // Keys in the order their press events reached the dialog, which means the grid ignored them
    // and let them travel to its parent.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        keys << e->key();
        // Overrides QDialog's own key handling, so Escape or Return only get recorded here and
        // never close or accept the dialog.
        e->accept();
    }
};

} // namespace

class TestDbGrid : public QObject
{
    Q_OBJECT

private slots:
    void perRowSignalsOnlyWhileEnabled();
    void oneResetAfterNestedDisable();
    void currentRowFollowsRecNoBothWays();
    void columnListDrivesHeader();
    void cellsShowDisplayTextAndAlignment();
    void consumedKeysDoNotReachDialog();
    void titleClickNamesFieldAndKeepsIndicator();
    void editingWritesThroughDataSet();
    void drawHookPaintsOverCells();
    void defaultDrawingInGivenColours();
    void dataSetDestroyedFirst();
};

void TestDbGrid::perRowSignalsOnlyWhileEnabled()
{
    auto t = makeTable(3);
    DbGrid grid;
    addColumns(grid);
    grid.setDataSet(t.get());
    ModelSpies spies(grid.model());

    // With controls enabled an append gives exactly one rowsInserted; argument 1 is the first new
    // row, 3, because C1..C3 fill rows 0..2.
    t->append();
    t->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("C4"));
    t->post();
    QCOMPARE(spies.inserted.count(), 1);
    QCOMPARE(spies.inserted.at(0).at(1).toInt(), 3);
    QCOMPARE(grid.model()->rowCount(), 4);

    // recNo is 1-based and model rows are 0-based, so recNo 2 is row 1; the NAME edit shows at
    // index(1, 1) and arrives as one dataChanged.
    t->setRecNo(2);
    t->edit();
    t->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("changed"));
    t->post();
    QCOMPARE(spies.changed.count(), 1);
    QCOMPARE(grid.model()->index(1, 1).data().toString(), QStringLiteral("changed"));

    // Deleting C2 leaves C1 C3 C4 and a single rowsRemoved; the cursor stays at recNo 2, now C3,
    // and the grid's current row is 1, all with no reset.
    t->remove();
    QCOMPARE(spies.removed.count(), 1);
    QCOMPARE(grid.model()->rowCount(), 3);
    // The view's own choice of a new current row while the row goes must not move the cursor.
    QCOMPARE(t->recNo(), 2);
    QCOMPARE(t->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("C3"));
    QCOMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(spies.reset.count(), 0);

    // With a sorted index a changed key moves the row.
    t->addIndexDef(QStringLiteral("CODE_desc"), QStringLiteral("CODE"), true);
    t->setIndexName(QStringLiteral("CODE_desc")); // C4 C3 C1
    spies.clear();
    // last() goes to C1 at the bottom of the descending order; renaming it C9 sends it to the top,
    // which is reported as one rowsMoved, and the current row follows it to row 0.
    t->last();
    t->edit();
    t->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("C9"));
    t->post();
    QCOMPARE(spies.moved.count(), 1);
    QCOMPARE(spies.reset.count(), 0);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("C9"));
    QCOMPARE(grid.currentIndex().row(), 0);
}

void TestDbGrid::oneResetAfterNestedDisable()
{
    auto t = makeTable(2);
    DbGrid grid;
    addColumns(grid);
    grid.setDataSet(t.get());
    grid.show();
    ModelSpies spies(grid.model());

    // Two nested disableControls calls need two enableControls calls; only the outer one refreshes
    // the grid.
    t->disableControls();
    t->disableControls();
    // The table is emptied and refilled with 1000 records, each appended and then edited; none of
    // this may reach the model as per-row signals.
    t->emptyDataSet();
    for (int i = 0; i < 1000; ++i) {
        t->append();
        t->fieldByName(QStringLiteral("CODE"))->setAsString(QString::number(i));
        t->post();
        t->edit();
        t->fieldByName(QStringLiteral("QTY"))->setAsFloat(i);
        t->post();
    }
    t->first();
    QCoreApplication::processEvents(); // the view may paint meanwhile: it sees the old count
    // While disabled, the model keeps answering with the old two rows even though the table has
    // changed.
    QCOMPARE(grid.model()->rowCount(), 2);
    t->enableControls();
    QCOMPARE(spies.reset.count(), 0);
    t->enableControls();
    // The outer enableControls replaces all of that churn with one modelReset, after which the
    // model has 1000 rows and the current row is the cursor's first record.
    QCOMPARE(spies.reset.count(), 1);
    QCOMPARE(spies.perRow(), 0);
    QCOMPARE(grid.model()->rowCount(), 1000);
    QCOMPARE(grid.currentIndex().row(), 0);
    // Widths and visibility survive the reset.
    QCOMPARE(grid.columnWidth(0), 93);
}

void TestDbGrid::currentRowFollowsRecNoBothWays()
{
    auto t = makeTable(10);
    DbGrid grid;
    addColumns(grid);
    grid.setDataSet(t.get());
    grid.show();
    QCOMPARE(grid.currentIndex().row(), 0);

    // From dataset to view: recNo 7 becomes row 6.
    t->setRecNo(7);
    QCOMPARE(grid.currentIndex().row(), 6);

    // From view to dataset: making row 3 current sets recNo 4, and the new index's column becomes
    // selectedIndex.
    grid.setCurrentIndex(grid.model()->index(3, 1));
    QCOMPARE(t->recNo(), 4);
    QCOMPARE(grid.selectedIndex(), 1);

    grid.setFocus();
    // A Down key in the view moves the cursor one record, to recNo 5, which is C5.
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(t->recNo(), 5);
    QCOMPARE(t->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("C5"));

    // The selected column stays when the dataset moves the row.
    grid.setSelectedIndex(2);
    t->last();
    QCOMPARE(grid.currentIndex(), grid.model()->index(9, 2));

    // With no records left there is no current index at all.
    t->emptyDataSet();
    QVERIFY(!grid.currentIndex().isValid());
}

void TestDbGrid::columnListDrivesHeader()
{
    auto t = makeTable(2);
    DbGrid grid;
    addColumns(grid);
    grid.setDataSet(t.get());
    // Row and title heights are fixed values; they are checked near the end against the shown rows
    // and the header.
    grid.setDefaultRowHeight(27);
    grid.setTitleHeight(27);
    grid.show();
    QAbstractItemModel *m = grid.model();

    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("GoodsName"));
    QCOMPARE(grid.columnWidth(1), 146);
    // Changing a title in the column list updates the model's header data.
    grid.setColumnTitle(1, QStringLiteral("Name"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));

    grid.setColumnVisible(2, false);
    QVERIFY(grid.isColumnHidden(2));
    grid.setColumnWidth(2, 120); // a hidden column keeps its width for when it shows again
    grid.setColumnVisible(2, true);
    QVERIFY(!grid.isColumnHidden(2));
    QCOMPARE(grid.columnWidth(2), 120);

    // A user's resize goes back into the list.
    grid.horizontalHeader()->resizeSection(0, 111);
    // column(0) reads the column list, so this shows that the header resize was written back into
    // it.
    QCOMPARE(grid.column(0).width, 111);

    grid.setColumnTitleAlignment(0, Qt::AlignCenter);
    grid.setColumnTitleBold(0, true);
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    QVERIFY(m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // A column with no bold setting returns no font, so its header keeps its default font.
    QVERIFY(!m->headerData(1, Qt::Horizontal, Qt::FontRole).isValid());

    // Moving column 2 to position 0 carries its title and its width of 120 with it, and CODE
    // shifts to 1; columnIndexOf matches field names in any case and returns -1 when nothing
    // matches.
    QVERIFY(grid.moveColumn(2, 0));
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Qty"));
    QCOMPARE(grid.columnWidth(0), 120);
    QCOMPARE(grid.columnIndexOf(QStringLiteral("code")), 1);
    QCOMPARE(grid.columnIndexOf(QStringLiteral("NOPE")), -1);

    // Fixed heights, never measured per row.
    QCOMPARE(grid.rowHeight(1), 27);
    QCOMPARE(grid.horizontalHeader()->height(), 27);
    QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // Clearing the Titles option hides the header.
    grid.setOptions(grid.options() & ~DbGrid::Titles);
    QVERIFY(grid.horizontalHeader()->isHidden());
}

void TestDbGrid::cellsShowDisplayTextAndAlignment()
{
    auto t = makeTable(2);
    // The display format groups thousands and drops unneeded decimals, so 2000 shows as 2,000.
    t->fieldByName(QStringLiteral("QTY"))->setDisplayFormat(QStringLiteral("#,###.####"));
    DbGrid grid;
    addColumns(grid);
    // A column whose field the table lacks; it must show an empty cell rather than fail.
    grid.addColumn(QStringLiteral("MISSING"), QStringLiteral("?"));
    grid.setDataSet(t.get());
    QAbstractItemModel *m = grid.model();
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("2,000"));
    QCOMPARE(m->index(1, 2).data(Qt::EditRole).toString(), QStringLiteral("2000")); // editors start plain
    // Once an edit format is set, EditRole follows it, and 2000 becomes 2000.00.
    t->fieldByName(QStringLiteral("QTY"))->setEditFormat(QStringLiteral("0.00"));
    QCOMPARE(m->index(1, 2).data(Qt::EditRole).toString(), QStringLiteral("2000.00"));
    QCOMPARE(m->index(1, 3).data().toString(), QString()); // no such field: empty cell
    // Only the horizontal bits are compared; the vertical part of the alignment is not tested.
    const auto align = [&](int col) {
        return m->index(0, col).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(align(2), Qt::AlignRight); // the field's own alignment
    QCOMPARE(align(0), Qt::AlignLeft);
    // A column alignment overrides the field's own, so CODE, left-aligned by default, becomes
    // centred.
    grid.setColumnAlignment(0, Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(align(0), Qt::AlignHCenter);
    // Cells offer no tooltip.
    QVERIFY(!m->index(0, 0).data(Qt::ToolTipRole).isValid());
}

void TestDbGrid::consumedKeysDoNotReachDialog()
{
    auto t = makeTable(3);
    KeyDialog dialog;
    auto *grid = new DbGrid(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(grid);
    addColumns(*grid);
    grid->setDataSet(t.get());
    dialog.show();
    dialog.activateWindow();
    // Key events go to the focus widget, so the dialog must be active and the grid focused before
    // any key is sent.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    grid->setFocus();

    QStringList calls;
    // The hook gets the key by reference; setting it to 0 consumes the key, so neither the grid
    // nor the dialog acts on it.
    grid->setOnKeyDown([&](int &key, Qt::KeyboardModifiers) {
        calls << QStringLiteral("first");
        if (key == Qt::Key_Return)
            key = 0;
    });
    // A second hook chains to the saved first one, as the grid helper does.
    const DbGrid::KeyDownHook saved = grid->onKeyDown();
    grid->setOnKeyDown([&, saved](int &key, Qt::KeyboardModifiers m) {
        if (saved)
            saved(key, m);
        calls << QStringLiteral("second");
    });
    // The key-press hook sees the typed character; setting it to a null QChar consumes it.
    grid->setOnKeyPress([&](QChar &ch) {
        if (ch == u'x')
            ch = QChar();
    });

    // The first hook consumes Return, and the call list shows that both hooks ran, first before
    // second.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(calls, QStringList({"first", "second"}));
    // The key-down hooks let X through, but its character 'x' is consumed, so nothing reaches the
    // dialog.
    QTest::keyClick(grid, Qt::Key_X);
    QVERIFY(dialog.keys.isEmpty());
    QVERIFY(!grid->editorMode()); // the consumed letter opened no editor

    QTest::keyClick(grid, Qt::Key_F10); // not consumed, not used by the grid: the dialog gets it
    QCOMPARE(dialog.keys, QList<int>({Qt::Key_F10}));

    // Enter in an open cell editor reaches the hooks too, once.
    grid->edit(grid->currentIndex());
    QVERIFY(grid->editorMode());
    calls.clear();
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(calls, QStringList({"first", "second"}));
    QCOMPARE(dialog.keys, QList<int>({Qt::Key_F10}));
}

void TestDbGrid::titleClickNamesFieldAndKeepsIndicator()
{
    auto t = makeTable(3);
    DbGrid grid;
    addColumns(grid);
    grid.setDataSet(t.get());
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &DbGrid::titleClicked);

    QHeaderView *h = grid.horizontalHeader();
    // A point 20 pixels into the NAME title, in the header viewport's coordinates.
    const QPoint nameTitle(h->sectionViewportPosition(1) + 20, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nameTitle);
    QCOMPARE(clicked.count(), 1);
    // The signal carries the column's field name, not its title "GoodsName".
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("NAME"));

    // true asks for descending order, and the section is found from the field name.
    grid.setSortIndicator(QStringLiteral("NAME"), true);
    QVERIFY(h->isSortIndicatorShown());
    QCOMPARE(h->sortIndicatorSection(), 1);
    QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    // A click nobody answers leaves the mark as set (the header alone would flip it).
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nameTitle);
    QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(grid.model()->rowCount(), 3); // the view did not sort by itself

    grid.clearSortIndicator();
    QVERIFY(!h->isSortIndicatorShown());

    // The mouse-move hook gets grid coordinates and can tell the title row.
    bool overTitle = false;
    // The hook gets the position in grid coordinates, so isTitlePoint can be asked directly;
    // QTRY_VERIFY waits until the move event has been delivered.
    grid.setOnMouseMove([&](Qt::KeyboardModifiers, const QPoint &pos) { overTitle = grid.isTitlePoint(pos); });
    QTest::mouseMove(h->viewport(), nameTitle);
    QTRY_VERIFY(overTitle);
    // A point inside the data area must not count as the title row.
    QTest::mouseMove(grid.viewport(), QPoint(30, 30));
    QTRY_VERIFY(!overTitle);
}

void TestDbGrid::editingWritesThroughDataSet()
{
    auto t = makeTable(3);
    DbGrid grid;
    addColumns(grid);
    grid.setDataSet(t.get());
    QAbstractItemModel *m = grid.model();
    // Cells are editable by default.
    QVERIFY(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);

    // setData on row 2 moves the cursor to recNo 3, edits, posts, and leaves the dataset back in
    // browse state.
    QVERIFY(m->setData(m->index(2, 1), QStringLiteral("typed")));
    QCOMPARE(t->state(), DataSet::dsBrowse);
    QCOMPARE(t->recNo(), 3);
    QCOMPARE(t->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("typed"));

    // A value the field refuses is reported, and the row keeps its value.
    QStringList reported;
    // The handler receives the exception's class name and message; it is cleared right after,
    // because the lambda captures a local that later code must not reach.
    Application::setExceptionHandler([&](const QString &cls, const QString &msg) { reported << cls + u':' + msg; });
    // The float field refuses 'abc', so setData returns false, the edit is cancelled and QTY still
    // shows 1000.
    QVERIFY(!m->setData(m->index(0, 2), QStringLiteral("abc")));
    Application::setExceptionHandler({});
    QCOMPARE(reported, QStringList({"EDatabaseError:'abc' is not a valid floating point value"}));
    QCOMPARE(t->state(), DataSet::dsBrowse);
    QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("1000"));

    // A field's text-setting handler takes the typed text in place of setAsString.
    Field *name = t->fieldByName(QStringLiteral("NAME"));
    // The handler replaces the plain setAsString, so the stored text is the upper-case form.
    name->setOnSetText([](Field &f, const QString &text) { f.setAsString(text.toUpper()); });
    QVERIFY(m->setData(m->index(1, 1), QStringLiteral("typed")));
    QCOMPARE(name->asString(), QStringLiteral("TYPED"));

    // RowSelect turns editing off both in the model flags and in the view's edit triggers.
    grid.setOptions(grid.options() | DbGrid::RowSelect);
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestDbGrid::drawHookPaintsOverCells()
{
    auto t = makeTable(3);
    DbGrid grid;
    addColumns(grid);
    grid.setDataSet(t.get());
    grid.resize(400, 200);
    // The hook sees each cell's own row and value, not the dataset's current row.
    QMap<int, double> seen;
    // The hook gets the cell's row, value, rect and painter; here it paints only the QTY cells
    // red.
    grid.setOnDrawColumnCell([&](const DbGridCell &cell) {
        if (cell.column->fieldName != QLatin1String("QTY"))
            return;
        seen[cell.row] = cell.value.toDouble();
        cell.painter->fillRect(cell.rect, Qt::red);
    });
    // grab() paints the whole grid, calling the hook for each QTY cell: rows 0 to 2 with values
    // 1000, 2000 and 3000.
    const QImage image = grid.grab().toImage();
    QCOMPARE(seen.value(2), 3000.0);
    QCOMPARE(seen.size(), 3);
    // visualRect is in viewport coordinates; adding the viewport's offset maps it into the grabbed
    // image.
    const QRect qtyCell = grid.visualRect(grid.model()->index(1, 2)).translated(grid.viewport()->pos());
    QCOMPARE(image.pixelColor(qtyCell.center()), QColor(Qt::red));
    const QRect nameCell = grid.visualRect(grid.model()->index(1, 1)).translated(grid.viewport()->pos());
    // The hook did not touch the NAME cell.
    QVERIFY(image.pixelColor(nameCell.topLeft() + QPoint(2, 2)) != QColor(Qt::red));
}

void TestDbGrid::defaultDrawingInGivenColours()
{
    auto t = makeTable(3);
    DbGrid grid;
    addColumns(grid);
    // With RowSelect and AlwaysShowSelection, current row 0 draws as selected even without focus.
    grid.setOptions(grid.options() | DbGrid::RowSelect | DbGrid::AlwaysShowSelection);
    grid.setDataSet(t.get());
    grid.resize(400, 200);
    // Row 0 is current (selected); row 1 redrawn in magenta with black text.
    grid.setOnDrawColumnCell([&](const DbGridCell &cell) {
        // drawCellDefault paints the cell the grid's usual way but in the given background and
        // text colours; cells the hook leaves alone keep the grid's own drawing.
        if (cell.state & QStyle::State_Selected)
            grid.drawCellDefault(cell, {QColor(90, 90, 90), Qt::white, std::nullopt});
        else if (cell.row == 1)
            grid.drawCellDefault(cell, {QColor(255, 128, 255), Qt::black, std::nullopt});
    });
    const QImage image = grid.grab().toImage();
    const auto cellAt = [&](int row, int col) {
        return grid.visualRect(grid.model()->index(row, col)).translated(grid.viewport()->pos());
    };
    // Samples 3 pixels in from the cell's top-right corner, away from the left-aligned text, so it
    // reads the background.
    QCOMPARE(image.pixelColor(cellAt(0, 1).topRight() + QPoint(-3, 3)), QColor(90, 90, 90));
    QCOMPARE(image.pixelColor(cellAt(1, 1).topRight() + QPoint(-3, 3)), QColor(255, 128, 255));
    QVERIFY(image.pixelColor(cellAt(2, 1).topRight() + QPoint(-3, 3)) != QColor(255, 128, 255));
    // The text is drawn again on top: a cell of text holds black pixels.
    const QRect text = cellAt(1, 0);
    bool black = false;
    // Looks for any black pixel in the cell; on the magenta row only the text "C2" drawn on top
    // can give one.
    for (int x = text.left(); x < text.right() && !black; ++x)
        for (int y = text.top(); y < text.bottom() && !black; ++y)
            black = image.pixelColor(x, y) == QColor(Qt::black);
    QVERIFY(black);

    // Narrow widths are kept as the column list says (the style's minimum does not apply).
    grid.setColumnWidth(0, 10);
    // QTableView::columnWidth reads the width of the section the view really uses, which stays at
    // 10.
    QCOMPARE(grid.QTableView::columnWidth(0), 10);
}

void TestDbGrid::dataSetDestroyedFirst()
{
    auto t = makeTable(3);
    DbGrid grid;
    addColumns(grid);
    grid.setDataSet(t.get());
    grid.show();
    // Destroys the table while the grid still points at it.
    t.reset();
    // The grid notices, drops the dataset and leaves an empty model.
    QCOMPARE(grid.dataSet(), nullptr);
    QCOMPARE(grid.model()->rowCount(), 0);
    // Pending events and paints now run with no dataset behind the grid.
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestDbGrid)
#include "tst_dbgrid.moc"
