/*
 * Each test gets a fresh temporary folder set as TMPDIR and a fresh TestEnvironment, both made in
 * init() and undone in reverse order in cleanup(). showForm() writes a three-branch settings file
 * and shows the form, and merge() feeds each branch's result rows into the form's report table.
 * The tests then click the Excel button and read back the .xlsx file given to the opener. They
 * check its cells, its folder and mode, the single box on a failed open, and how the global writer
 * is made and removed at start-up and shut-down.
 */
#include "app/AppStartUp.h"
#include "app/ufGoodsStockList.h"
#include "data/uCommExcelWriter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DesktopOpener.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/TestBranchIni.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XlsxCells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The stock form's Excel button on real widgets (offscreen). The table is filled through the
// form's merge function, so no branch database is needed; the desktop opener and the boxes are
// the test environment's recording ones.
class TestGoodsStockExcel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void excelButtonWritesTheTableAsShown();
    void failedOpenShowsThePath_data();
    void failedOpenShowsThePath();
    void emptyTableGivesTitlesOnly();
    void startUpMakesTheWriter();

private:
    // The form with three branches in use, shown.
    std::unique_ptr<TfGoodsStockList> showForm();
    static void merge(TfGoodsStockList &form, int branch, const QList<QPair<QString, QVariant>> &rows);
    static DbGrid *grid(TfGoodsStockList &form) { return form.findChild<DbGrid *>(QStringLiteral("dgList")); }
    static void clickExcel(TfGoodsStockList &form)
    {
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnToExcel")), Qt::LeftButton);
    }

    // Owns the folder placed in TMPDIR; it is reset last in cleanup(), after TMPDIR is restored
    // and the environment is gone.
    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<TestEnvironment> env_;
    // TMPDIR as it was before the test; when it is empty, cleanup() unsets the variable.
    QByteArray oldTmp_;
};

namespace {

// Indexed by the code's last digit minus one, so "000121" gives the Hangul name. Descending name
// order then puts it first, because Hangul code points sort above Latin ones.
const QStringList kNames = {"재고 상품 가", "Zeta", "Alpha"};

// Uses lstat, so a link is checked as itself; the result is the permission and special bits (0700
// expected), or -1 when the path cannot be read.
int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

void TestGoodsStockExcel::init()
{
    oldTmp_ = qgetenv("TMPDIR");
    tmp_ = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
    // The environment is made after TMPDIR points at the fresh folder; the export's folder is
    // checked to lie under that folder.
    env_ = std::make_unique<TestEnvironment>();
    installExceptionHandler();
}

void TestGoodsStockExcel::cleanup()
{
    // The handler is cleared before the environment goes, so a late exception cannot reach
    // recording boxes that no longer exist.
    Application::setExceptionHandler(nullptr);
    env_.reset();
    if (oldTmp_.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp_);
    tmp_.reset();
}

std::unique_ptr<TfGoodsStockList> TestGoodsStockExcel::showForm()
{
    // These names become the branch column titles, in this order, in the sheet's first row.
    const QStringList names = {"Seoul Gangnam", "Busan Haeundae", "Daegu Dongseongno"};
    QList<TestBranch> branches;
    for (int i = 0; i < names.size(); ++i)
        branches.append({QStringLiteral("B%1").arg(i), names[i], QString(), QStringLiteral("/none/%1.fdb").arg(i)});
    QDir().mkpath(env_->baseDir() + "INI");
    // On failure this returns nullptr, which each test's QVERIFY(form) catches.
    if (!writeBranchIni(env_->baseDir() + "INI/BranchViewer.Ini", QStringLiteral("m"), branches))
        return nullptr;
    auto form = std::make_unique<TfGoodsStockList>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// One branch's result rows (code, quantity), named from kNames by the code's last digit.
void TestGoodsStockExcel::merge(TfGoodsStockList &form, int branch, const QList<QPair<QString, QVariant>> &rows)
{
    MemTable result;
    result.addField(QStringLiteral("CODE"), ftString, 20);
    result.addField(QStringLiteral("NAME"), ftString, 100);
    result.addField(QStringLiteral("STOCKQTY"), ftFloat);
    result.createDataSet();
    for (const auto &[code, qty] : rows) {
        result.append();
        result.field(0)->setAsString(code);
        result.field(1)->setAsString(kNames[code.right(1).toInt() - 1]);
        result.field(2)->setValue(qty);
        result.post();
    }
    // Column 3, the one after the three branches, is named as the fourth argument and holds each
    // row's total; it appears in the sheet as Sum, e.g. 1250 + (-3) + 0 = 1247 for 000121.
    TfGoodsStockList::MergeBranchResult(form.memReport(), result, TfGoodsStockList::BranchFieldName(branch),
                                        TfGoodsStockList::BranchFieldName(3));
}

void TestGoodsStockExcel::excelButtonWritesTheTableAsShown()
{
    const auto form = showForm();
    QVERIFY(form);
    // Code 000121 is in all three branches, 000122 only in Busan, 000123 is 0 in Seoul.
    merge(*form, 0, {{"000121", 1250.0}, {"000123", 0.0}});
    merge(*form, 1, {{"000121", -3.0}, {"000122", 5.0}});
    merge(*form, 2, {{"000121", 0.0}});
    MemTable &report = form->memReport();
    // Three distinct codes across the branches give three rows, one per code.
    QCOMPARE(report.recordCount(), 3);

    // Two clicks on the "GoodsName" title: sorted by name, descending.
    QHeaderView *header = grid(*form)->horizontalHeader();
    const int nameColumn = grid(*form)->columnIndexOf(QStringLiteral("NAME"));
    // Each click lands 10 px into the name section at half the header's height; the first click
    // sorts ascending and the second descending.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(nameColumn) + 10, header->height() / 2));
    QVERIFY(grid(*form)->sortIndicatorDescending());
    // A current record is set so the test can confirm the export leaves it where it was.
    report.setRecNo(2);

    // The export must reset the grid's model exactly once and must restore the record position and
    // the enabled controls.
    QSignalSpy resets(grid(*form)->model(), &QAbstractItemModel::modelReset);
    clickExcel(*form);
    QCOMPARE(env_->dialogs().entries.size(), 0);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(report.recNo(), 2);
    QVERIFY(!report.controlsDisabled());

    QCOMPARE(env_->opener().opened.size(), 1);
    const QString path = env_->opener().opened[0];
    const QFileInfo info(path);
    // The file goes into a per-user folder under TMPDIR, named with the effective uid and made
    // with mode 0700.
    QCOMPARE(info.absolutePath(), tmp_->filePath(QStringLiteral("Kavro2012BranchViewer-%1").arg(::geteuid())));
    QCOMPARE(modeOf(info.absolutePath()), 0700);
    QVERIFY(info.fileName().endsWith(QStringLiteral(".xlsx")));
    QVERIFY(!info.fileName().contains(QStringLiteral("Goods")) && !info.fileName().contains(u' '));

    const XlsxBook book = readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    const XlsxSheet &s = book.sheets[0];
    QCOMPARE(s.name, QStringLiteral("Sheet1"));
    QCOMPARE(s.lastColumn(), 6);
    // Every title is a string cell with the text format "@"; codes in later rows are also text,
    // which keeps their leading zeros.
    QCOMPARE(s.row(1, 6),
             (QStringList{"s:Code|@", "s:GoodsName|@", "s:Seoul Gangnam|@", "s:Busan Haeundae|@",
                          "s:Daegu Dongseongno|@", "s:Sum|@"}));
    // The shown order: 재고 상품 가 > Zeta > Alpha. Zero and NULL hold no value.
    QCOMPARE(s.row(2, 6),
             (QStringList{"s:000121|@", "s:재고 상품 가|@", "n:1250|General", "n:-3|General", "", "n:1247|General"}));
    // 000122 exists only in Busan, so Busan and Sum both show 5 and the other branch cells are
    // empty.
    QCOMPARE(s.row(3, 6), (QStringList{"s:000122|@", "s:Zeta|@", "", "n:5|General", "", "n:5|General"}));
    // 000123 is 0 in Seoul and absent elsewhere, so its total is 0 and every value cell is empty.
    QCOMPARE(s.row(4, 6), (QStringList{"s:000123|@", "s:Alpha|@", "", "", "", ""}));
    QCOMPARE(s.lastRow(), 4);
}

void TestGoodsStockExcel::failedOpenShowsThePath_data()
{
    // false makes the recording opener answer false; true uses the program's xdg-open opener
    // against a fake command.
    QTest::addColumn<bool>("xdgOpen");
    QTest::newRow("opener refuses") << false;
    QTest::newRow("xdg-open finds no program") << true;
}

void TestGoodsStockExcel::failedOpenShowsThePath()
{
    QFETCH(bool, xdgOpen);
    const auto form = showForm();
    QVERIFY(form);
    merge(*form, 0, {{"000121", 7.0}});
    QString path;
    if (xdgOpen) {
        // The program's own opener, with xdg-open's status for "no program for this type".
        const FakeXdgOpen fake(QStringLiteral("exit 3"));
        // install() returns the opener it replaces; the recording one is put back before the fake
        // goes out of scope.
        auto recording = DesktopOpener::install(std::make_unique<XdgDesktopOpener>());
        clickExcel(*form);
        DesktopOpener::install(std::move(recording));
        QCOMPARE(fake.arguments().size(), 1);
        path = fake.arguments()[0];
    } else {
        env_->opener().answer = false;
        clickExcel(*form);
        QCOMPARE(env_->opener().opened.size(), 1);
        path = env_->opener().opened[0];
    }
    // One box, through the exception barrier, naming the file; the file stays for the user.
    QCOMPARE(env_->dialogs().entries.size(), 1);
    QCOMPARE(env_->dialogs().entries[0].text, QStringLiteral("TCommExcelWriter.CloseBook: Cannot open %1.").arg(path));
    QVERIFY(QFile::exists(path));
    // F2 is the Sum cell of the one data row; the file stays readable after the failed open.
    QCOMPARE(readXlsx(path).sheets.value(0).cell("F2"), QStringLiteral("n:7|General"));
    QVERIFY(!form->memReport().controlsDisabled());
}

void TestGoodsStockExcel::emptyTableGivesTitlesOnly()
{
    const auto form = showForm();
    QVERIFY(form);
    clickExcel(*form);
    QCOMPARE(env_->opener().opened.size(), 1);
    const XlsxSheet s = readXlsx(env_->opener().opened[0]).sheets.value(0);
    // An empty report still gives the six title cells and nothing below them.
    QCOMPARE(s.cells.size(), 6);
    QCOMPARE(s.lastRow(), 1);
    // Called directly on the empty report, QueryToFile returns 0.
    QCOMPARE(TCommExcelWriter::QueryToFile(nullptr, grid(*form), &form->memReport(), QString(), excelfileAny, 1,
                                           QString(), true, 0),
             0);
}

void TestGoodsStockExcel::startUpMakesTheWriter()
{
    // The test environment made the globals as the program does: the writer holds no book.
    QVERIFY(ExcelWriter);
    QVERIFY(!ExcelWriter->IsBookOpened());
    // Shutting start-up down removes the global writer.
    env_->startUp().shutDown();
    QVERIFY(!ExcelWriter);

    // A writer that cannot be made stops start-up with the unit's text.
    StartUp startUp;
    QString failure;
    try {
        // A factory that returns nullptr makes startUpExcelWriter throw and leaves ExcelWriter
        // null.
        startUpExcelWriter(startUp, []() -> TCommExcelWriter * { return nullptr; });
    } catch (const Exception &e) {
        failure = e.message();
    }
    QCOMPARE(failure, QStringLiteral("TfGoodsStockList.Initialization: Cannot create TCommExcelWriter instance."));
    QVERIFY(!ExcelWriter);
}

// The program's own application object, whose event delivery holds the exception barrier.
int main(int argc, char **argv)
{
    // The program's Application is used instead of a plain QApplication, so exceptions thrown
    // during clicks reach the installed handler.
    Application app(argc, argv);
    TestGoodsStockExcel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_goodsstockexcel.moc"
