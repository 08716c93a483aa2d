/*
 * Tests the goods stock form on real widgets and databases: the SQL statement it builds for a
 * goods-code kind and search, the merge of each branch's result into the report table, the grid's
 * display format, GO over several branches, failures in one branch, the preferences dialog and the
 * run mode started from the main form. Each test writes BranchViewer.Ini into a fresh
 * TestEnvironment's INI folder and points the branches at copies of the four fixture databases
 * that initTestCase builds once. It then reads back the grid's visible cells, the recorded message
 * boxes and today's log. init and cleanup replace the environment, the data module and the copy
 * folder for every test, and the data module's retry waits go into waits_ rather than being slept.
 * Modal forms are driven by waits owned by polls_, which cleanup drops.
 */
#include "app/uConfig.h"
#include "app/uDMTemp.h"
#include "app/ufConfigInput.h"
#include "app/ufGoodsStockList.h"
#include "app/ufKavro2012BranchViewerMain.h"
#include "common/uCommString.h"
#include "data/uCommDB.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/SecretSettings.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FileNameEdit.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestBranchIni.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServers.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

// The stock form on real widgets (offscreen), real embedded Firebird files built from
// tests/fixtures/branch, and for the network cases the private Firebird server of the ctest
// fixture "FirebirdServer".
class TestGoodsStockList : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; init and cleanup run around each test slot, so every test starts
    // from a new environment and new database copies.
    void initTestCase();
    void init();
    void cleanup();

    // QtTest runs the test slot once for each row its _data slot adds, and QFETCH reads the row's
    // columns by name.
    void statement_data();
    void statement();
    void merge();
    void displayFormat_data();
    void displayFormat();
    void onlyDisplayFollowsTheLocale_data();
    void onlyDisplayFollowsTheLocale();
    void lookBeforeGO();
    void goEndToEnd_data();
    void goEndToEnd();
    void secondGO();
    void closeKeys_data();
    void closeKeys();
    void enterInSearchBoxClicksNothing();
    void searchProbes_data();
    void searchProbes();
    void branchCounts_data();
    void branchCounts();
    void branchCountLimit_data();
    void branchCountLimit();
    void branchFailsPartWay_data();
    void branchFailsPartWay();
    void unreachableBranch_data();
    void unreachableBranch();
    void branchSetUpFails();
    void credentials_data();
    void credentials();
    void stockButton();
    void preferencesWithNewBranch();
    void sameBranchesInUse_data();
    void sameBranchesInUse();
    void preferencesKeepRows_data();
    void preferencesKeepRows();
    void preferencesChangeABranch_data();
    void preferencesChangeABranch();
    void runMode_data();
    void runMode();

private:
    using Branch = TestBranch;

    // A fresh copy of a built fixture database ("seoul", "busan", "daegu", "incheon").
    QString copyDb(const QString &fixture);
    // Each call copies the fixture again, so two calls give two independent files; Incheon's extra
    // false marks it not in use, and the form gives it no column.
    Branch seoul() { return {"S01", "Seoul Gangnam", QString(), copyDb("seoul")}; }
    Branch busan() { return {"B01", "Busan Haeundae", QString(), copyDb("busan")}; }
    Branch daegu() { return {"D01", "Daegu Dongseongno", QString(), copyDb("daegu")}; }
    Branch incheon() { return {"I01", "Incheon Airport", QString(), copyDb("incheon"), false}; }
    // The demo's four branches, Incheon not in use.
    QList<Branch> demoBranches() { return {seoul(), busan(), daegu(), incheon()}; }
    // Writes INI/BranchViewer.Ini with the goods-code kind and the branches in the given order; a
    // failed write fails the running test.
    void writeIni(const QString &goodsCode, const QList<Branch> &branches);

    // Today's log as text; tests look in it for connect tries and messages, and the log has lines
    // ending in CRLF.
    QString log() const { return QString::fromUtf8(env_->readTodayLog()); }
    // The boxes the environment's dialog service recorded, in the order they were shown, with
    // caption and text.
    QList<RecordingDialogService::Entry> boxes() const { return env_->dialogs().entries; }

    // The form's grid and its cells as shown: per code, the texts of the visible columns after
    // CODE (name, branches, sum).
    static DbGrid *grid(TfGoodsStockList &form) { return form.findChild<DbGrid *>(QStringLiteral("dgList")); }
    // Keyed by the code in column 0, so the result comes out sorted by code text; a repeated code
    // warns, and the later row replaces the earlier one.
    static QMap<QString, QStringList> shownRows(TfGoodsStockList &form);
    // Unlike shownRows, this includes the Code title, because it starts at column 0.
    static QStringList visibleTitles(TfGoodsStockList &form);

    // Runs `check` on the modal stock form as soon as it is up, then closes it with Esc.
    void whenStockFormUp(std::function<void(TfGoodsStockList &)> check);
    // Runs `act` on the modal preferences dialog as soon as it is up; `act` ends it.
    void whenPreferencesUp(std::function<void(TfConfigInput &)> act);

    // Holds the four built fixture files for the whole run; tests never open these, only copies of
    // them.
    QTemporaryDir built_;
    // Never reset, so every copy made during the run gets a new file name.
    int copies_ = 0;
    std::unique_ptr<TestEnvironment> env_;
    // Created after env_ and destroyed before it, in init, cleanup and the locale test alike.
    std::unique_ptr<ScopedDMT> dmt_;
    // A new folder per test; resetting it in cleanup deletes every copy the test made.
    std::unique_ptr<QTemporaryDir> dbCopies_;
    std::unique_ptr<QObject> polls_ = std::make_unique<QObject>(); // owns the waits for dialogs
    QList<int> waits_; // the data module's waits between tries, recorded instead of slept
};

namespace {

// Caption of the boxes that report a branch's failed connect, set-up or rows.
const QString kInfoCaption = QStringLiteral("Kavro2012BranchViewer - <INFOMATION>");
// Caption of the branch-count warnings that GO shows.
const QString kWarnCaption = QStringLiteral("Kavro2012BranchViewer - <WARNING>");

// The statement for goods code "m" without a search, as the branch servers receive it (less
// the ";" the data module adds).
const QString kStatementM = QStringLiteral(
    "SELECT G.GOODSNO AS CODE, G.GOODSNAME AS NAME, SUM(D.DIFFQTY) AS STOCKQTY FROM D_SUMGOODS D INNER JOIN "
    "M_GOODS G ON ( G.COMPCODE = '000000' AND G.GOODSCODE = D.GOODSCODE AND G.GOODSNO <> '' AND G.YNUSE = 1 AND "
    "G.YNSTOCK = 1 ) WHERE D.COMPCODE = '000000' AND D.SUMDATE = '99999999' AND D.CHITKIND = 1 AND D.YNUSE = 1 "
    "GROUP BY 1, 2 ");

// A missing button fails at QVERIFY, which returns only from this helper; the calling test records
// the failure and goes on.
void clickButton(TfGoodsStockList &form, const char *name)
{
    auto *button = form.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Null when the form has no child line edit of that name.
QLineEdit *searchBox(TfGoodsStockList &form)
{
    return form.findChild<QLineEdit *>(QStringLiteral("edSearchText"));
}

// The record count as the label shows it: empty before any GO and after the rows are cleared, and
// a number after a GO.
QString countLabel(TfGoodsStockList &form)
{
    return form.findChild<QLabel *>(QStringLiteral("labRecordCount"))->text();
}

// A loopback port nothing listens on.
int freePort()
{
    // Port 0 lets the system choose a free port; closing the listener leaves nothing listening on
    // it.
    QTcpServer probe;
    // 0 signals failure, which callers check with port > 0.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// The value stored in `field` of the row of `code`: "null" or the number.
QString stored(MemTable &table, const QString &code, const QString &field)
{
    // "no row" tells a missing code apart from a null cell; locate also makes the row current,
    // which fieldByName then reads.
    if (!table.locate(QStringLiteral("CODE"), code))
        return QStringLiteral("no row");
    const Field *f = table.fieldByName(field);
    // QString::number prints 12.0 as "12", so stored currencies compare as plain integers in the
    // expectations.
    return f->isNull() ? QStringLiteral("null") : QString::number(f->asFloat());
}

// Records every box as the environment's service does, then runs `onBox`.
class BoxHookDialogs : public RecordingDialogService
{
public:
    // The box is recorded before the hook runs, so onBox already sees its own entry in entries.
    void messageBox(const QString &caption, const QString &text) override
    {
        RecordingDialogService::messageBox(caption, text);
        if (onBox)
            onBox();
    }

    // Left empty, it is skipped and the service only records.
    std::function<void()> onBox;
};

} // namespace

// Each fixture is built by build-db.sh from its SQL file into built_; copyDb later copies these
// files.
void TestGoodsStockList::initTestCase()
{
    QVERIFY(built_.isValid());
    // The fixture databases are built once and copied for every test.
    for (const char *name : {"seoul", "busan", "daegu", "incheon"}) {
        QProcess build;
        // Merged channels put stdout and stderr into one stream, so the failure message below
        // carries all of the script's output.
        build.setProcessChannelMode(QProcess::MergedChannels);
        build.start(QStringLiteral("bash"),
                    {fixturePath(QStringLiteral("branch/build-db.sh")), built_.filePath(QLatin1String(name) + ".fdb"),
                     fixturePath(QStringLiteral("branch/%1.sql").arg(QLatin1String(name)))});
        // Allows up to 120 seconds per database; waitForFinished returns false on a timeout, which
        // fails here.
        QVERIFY(build.waitForFinished(120000));
        // A crash or a non-zero exit code fails the test case and shows the script's output.
        QVERIFY2(build.exitStatus() == QProcess::NormalExit && build.exitCode() == 0, build.readAll().constData());
    }
}

void TestGoodsStockList::init()
{
    // A variable left by the shell or by an earlier test would change the account the branches are
    // opened with, which credentials checks.
    qunsetenv("COMM_FIREBIRD_PASSWORD");
    qunsetenv("COMM_FIREBIRD_USER");
    // A new environment gives a new base folder, log and dialog recorder, so no box or log line
    // from an earlier test is counted.
    env_ = std::make_unique<TestEnvironment>();
    QVERIFY(env_->isValid());
    // Re-reads the secret settings now that the environment and its variables are new.
    SecretSettings::reload();
    dmt_ = std::make_unique<ScopedDMT>();
    waits_.clear();
    // Every wait the data module asks for between connect tries is recorded here and not slept;
    // unreachableBranch checks the list.
    DMT->SetWaitFunction([this](int ms) { waits_ << ms; });
    dbCopies_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dbCopies_->isValid());
    // writeIni writes into this folder and expects it to exist.
    QVERIFY(QDir().mkpath(env_->baseDir() + "INI"));
}

void TestGoodsStockList::cleanup()
{
    // Destroying the old object ends any wait it owns, so a wait left from this test cannot act on
    // the next test's forms.
    polls_ = std::make_unique<QObject>(); // a wait whose dialog never came ends with its test
    // The main form in stockButton and runMode is a local that dies with its test, so the stored
    // pointer is cleared before the next test.
    Application::setMainWindow(nullptr);
    // The data module goes before the environment it was created in, the reverse of init.
    dmt_.reset();
    env_.reset();
    dbCopies_.reset();
    // credentials and unreachableBranch set these variables; clearing them again keeps later tests
    // unaffected.
    qunsetenv("COMM_FIREBIRD_PASSWORD");
    qunsetenv("COMM_FIREBIRD_USER");
}

QString TestGoodsStockList::copyDb(const QString &fixture)
{
    // Names the copy fixture-N.fdb with N counting up, for example seoul-1.fdb and then
    // busan-2.fdb, so repeated copies of one fixture never collide.
    const QString target = dbCopies_->filePath(QStringLiteral("%1-%2.fdb").arg(fixture).arg(++copies_));
    // A failed copy only warns; the branch then names a missing file, and that shows up later as a
    // connect error.
    if (!QFile::copy(built_.filePath(fixture + ".fdb"), target))
        qWarning("cannot copy %s", qPrintable(fixture));
    return target;
}

void TestGoodsStockList::writeIni(const QString &goodsCode, const QList<Branch> &branches)
{
    QVERIFY(writeBranchIni(env_->baseDir() + "INI/BranchViewer.Ini", goodsCode, branches));
}

// Reads the grid's model and not memReport, so cells compare as shown: with thousands separators,
// and with 0 or null as blank.
QMap<QString, QStringList> TestGoodsStockList::shownRows(TfGoodsStockList &form)
{
    DbGrid *g = grid(form);
    QAbstractItemModel *model = g->model();
    QMap<QString, QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        // Column 0 is the code and becomes the key; hidden value columns are skipped, so with
        // three branches a row reads {name, branch 1, branch 2, branch 3, sum}.
        for (int c = 1; c < model->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                cells << model->index(r, c).data().toString();
        const QString code = model->index(r, 0).data().toString();
        if (rows.contains(code))
            qWarning("code %s shown twice", qPrintable(code));
        rows.insert(code, cells);
    }
    return rows;
}

// Titles come from the model's horizontal header data, in column order, hidden columns left out.
QStringList TestGoodsStockList::visibleTitles(TfGoodsStockList &form)
{
    DbGrid *g = grid(form);
    QStringList titles;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c))
            titles << g->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

void TestGoodsStockList::whenStockFormUp(std::function<void(TfGoodsStockList &)> check)
{
    // The Escape after check closes the modal form, so the click or call that opened it returns
    // and the test goes on.
    whenModalUp<TfGoodsStockList>(polls_.get(), [check](TfGoodsStockList &form) {
        check(form);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
}

void TestGoodsStockList::whenPreferencesUp(std::function<void(TfConfigInput &)> act)
{
    // Adds no closing step: act must end the dialog itself with OK, Cancel or a key, or the modal
    // dialog stays open.
    whenModalUp<TfConfigInput>(polls_.get(), std::move(act));
}

// ---- the statement -----------------------------------------------------------------------

void TestGoodsStockList::statement_data()
{
    QTest::addColumn<QString>("goodsCode");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");

    // replace changes every G.GOODSNO, so the barcode statement selects BARCODE as CODE and
    // requires a non-empty barcode.
    QString barcode = kStatementM;
    barcode.replace(QLatin1String("G.GOODSNO"), QLatin1String("G.BARCODE"));
    // A search adds a LIKE on the code column or the name inside the join condition; the typed
    // O'Brien appears with its quote doubled and its blanks trimmed.
    QString obrien = barcode;
    obrien.replace(
        QLatin1String("G.YNSTOCK = 1 ) "),
        QLatin1String("G.YNSTOCK = 1 AND ( G.BARCODE LIKE '%O''Brien%' OR G.GOODSNAME LIKE '%O''Brien%' ) ) "));
    // %, _ and ;; go into the LIKE pattern exactly as typed, with no escaping.
    QString wildcards = kStatementM;
    wildcards.replace(
        QLatin1String("G.YNSTOCK = 1 ) "),
        QLatin1String("G.YNSTOCK = 1 AND ( G.GOODSNO LIKE '%a%_b;;c%' OR G.GOODSNAME LIKE '%a%_b;;c%' ) ) "));

    QTest::newRow("managed number, no search") << "m"
                                               << "" << kStatementM;
    // Blanks and tabs alone are trimmed to nothing and add no condition.
    QTest::newRow("blanks only are no search") << "m"
                                               << " \t " << kStatementM;
    QTest::newRow("barcode, quote doubled, trimmed") << "b"
                                                     << "  O'Brien " << obrien;
    // Kinds "b" and "M" both give the barcode statement, so among these rows only lower-case "m"
    // gives the managed-number statement.
    QTest::newRow("upper-case M is the barcode") << "M"
                                                 << "" << barcode;
    QTest::newRow("wildcards and ;; stay as typed") << "m"
                                                    << "a%_b;;c" << wildcards;
}

void TestGoodsStockList::statement()
{
    QFETCH(QString, goodsCode);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    // The whole text is compared, so one changed space or keyword order fails.
    QCOMPARE(TfGoodsStockList::BuildStockStatement(goodsCode, search), expected);
}

// ---- the merge, without a database -------------------------------------------------------

void TestGoodsStockList::merge()
{
    // Mirrors memReport's layout with three value fields: CURR1 and CURR2 stand for two branches,
    // and CURR3 is the sum.
    MemTable report;
    report.addField(QStringLiteral("CODE"), ftWideString, 20);
    report.addField(QStringLiteral("NAME"), ftWideString, 1024);
    for (const char *f : {"CURR1", "CURR2", "CURR3"})
        report.addField(QLatin1String(f), ftCurrency);
    report.createDataSet();

    // Builds a result table shaped like a branch query's rows (CODE, NAME, STOCKQTY); a null
    // QVariant leaves STOCKQTY null.
    auto branchRows = [](const QList<std::tuple<QString, QString, QVariant>> &rows) {
        auto table = std::make_unique<MemTable>();
        table->addField(QStringLiteral("CODE"), ftWideString, 20);
        table->addField(QStringLiteral("NAME"), ftWideString, 100);
        table->addField(QStringLiteral("STOCKQTY"), ftFloat);
        table->createDataSet();
        for (const auto &[code, name, qty] : rows) {
            table->append();
            table->fieldByName(QStringLiteral("CODE"))->setAsString(code);
            table->fieldByName(QStringLiteral("NAME"))->setAsString(name);
            table->fieldByName(QStringLiteral("STOCKQTY"))->setValue(qty);
            table->post();
        }
        return table;
    };
    // Branch A: A1 and a1 differ only in case, and the halves 12.5, -2.5 and 3.5 test the currency
    // rounding.
    const auto a = branchRows({{"1001", "Green tea", 12.5},
                               {"1002", "녹차", -2.5},
                               {"1003", "X", 3.5},
                               {"A1", "upper", 1.0},
                               {"a1", "lower", 2.0}});
    // Branch B: 1002 brings a 0 to a row that already exists, 1004 a 0 to a new row, 1005 a NULL,
    // and 1006 comes twice under two names.
    const auto b = branchRows({{"1001", "Green Tea 0.5L", 7.0},
                               {"1004", "Y", 0.0},
                               {"1002", "녹차", 0.0},
                               {"1005", "Z", QVariant()},
                               {"1006", "P", 2.0},
                               {"1006", "Q", 3.0}});
    // Left on the last row: the merge starts from the first one itself.
    a->last();
    // Arguments are the report, one branch's rows, that branch's field and the sum field; the two
    // calls merge A into CURR1 and then B into CURR2, with CURR3 summing both.
    TfGoodsStockList::MergeBranchResult(report, *a, QStringLiteral("CURR1"), QStringLiteral("CURR3"));
    TfGoodsStockList::MergeBranchResult(report, *b, QStringLiteral("CURR2"), QStringLiteral("CURR3"));

    QCOMPARE(report.keyField(), QStringLiteral("CODE"));
    // Eight codes: 1001, 1002, 1003, A1 and a1 from A, then 1004, 1005 and 1006 added by B.
    QCOMPARE(report.recordCount(), 8);
    const QList<std::tuple<QString, QString, QString, QString, QString>> expected = {
        {"1001", "Green tea", "12", "7", "19"},                                  // halves to even; the first name stays
        {"1002", "녹차", "-2", "null", "-2"},                                    // a later 0 leaves the cell empty
        {"1003", "X", "4", "null", "4"},        {"1004", "Y", "null", "0", "0"}, // a new row takes its 0
        {"A1", "upper", "1", "null", "1"},                                       // codes compare case-sensitively
        {"a1", "lower", "2", "null", "2"},      {"1005", "Z", "null", "0", "0"}, // NULL counts as 0
        {"1006", "P", "null", "5", "5"},                                         // one code under two names adds twice
    };
    // For 1001, 12.5 is stored as 12 and B adds 7, so the sum is 19, not 19.5 rounded up; the name
    // stays A's "Green tea".
    for (const auto &[code, name, curr1, curr2, sum] : expected) {
        QVERIFY2(report.locate(QStringLiteral("CODE"), code), qPrintable(code));
        QCOMPARE(report.fieldByName(QStringLiteral("NAME"))->asString(), name);
        QCOMPARE(stored(report, code, QStringLiteral("CURR1")), curr1);
        QCOMPARE(stored(report, code, QStringLiteral("CURR2")), curr2);
        QCOMPARE(stored(report, code, QStringLiteral("CURR3")), sum);
    }

    // A result that fails on its last row leaves the report as it was: cells added to (one of
    // them twice, one empty before) and a new code's row alike.
    const auto cells = [&report] {
        QVariantList all;
        for (int r = 0; r < report.recordCount(); ++r)
            for (int f = 0; f < report.fieldCount(); ++f)
                all << report.valueAt(r, f);
        return all;
    };
    const QVariantList before = cells();
    // In order: 1001 twice (1 then 2), 1003 into a CURR2 cell that was null, a new code 2001, and
    // last 1e19, the value that makes this merge throw.
    const auto c = branchRows(
        {{"1001", "x", 1.0}, {"1003", "x", 5.0}, {"2001", "new", 1.0}, {"1001", "x", 2.0}, {"1002", "x", 1e19}});
    QVERIFY_THROWS_EXCEPTION(
        Exception, TfGoodsStockList::MergeBranchResult(report, *c, QStringLiteral("CURR2"), QStringLiteral("CURR3")));
    // An exact match of all values means 2001's row is gone too and no cell kept a partial
    // addition.
    QCOMPARE(cells(), before);
}

// ---- display format of the value columns -------------------------------------------------

void TestGoodsStockList::displayFormat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    // 0 and NULL both show blank; other values are whole numbers with comma thousands separators
    // under the test's locale.
    QTest::newRow("0") << QVariant(0.0) << "";
    QTest::newRow("NULL") << QVariant() << "";
    QTest::newRow("1234") << QVariant(1234.0) << "1,234";
    QTest::newRow("-1234") << QVariant(-1234.0) << "-1,234";
    QTest::newRow("1234567") << QVariant(1234567.0) << "1,234,567";
}

void TestGoodsStockList::displayFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    // With one branch the visible value columns are CURR1 for Seoul and CURR2 for the sum, so the
    // row below fills both.
    writeIni("m", {seoul()});
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Rows are appended straight into the form's table, without a GO or any database.
    MemTable &table = form.memReport();
    table.append();
    table.fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("1"));
    table.fieldByName(QStringLiteral("CURR1"))->setValue(value);
    table.fieldByName(QStringLiteral("CURR2"))->setValue(value);
    table.post();
    // The branch column and the sum column alike, as the grid shows them.
    QCOMPARE(shownRows(form).value(QStringLiteral("1")).mid(1), (QStringList{shown, shown}));
}

void TestGoodsStockList::onlyDisplayFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QStringList{"1.234,5", "-1.234.567"};
    QTest::newRow("ko_KR") << QLocale(QLocale::Korean, QLocale::SouthKorea) << QStringList{"1,234.5", "-1,234,567"};
    QTest::newRow("C") << QLocale::c() << QStringList{"1,234.5", "-1,234,567"};
}

void TestGoodsStockList::onlyDisplayFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, shown);
    // The program started again under the locale.
    dmt_.reset();
    env_.reset();
    env_ = std::make_unique<TestEnvironment>(QStringLiteral("Kavro2012BranchViewer"), locale);
    dmt_ = std::make_unique<ScopedDMT>();
    // The new environment has its own base folder, so INI must be made again before writeIni.
    QVERIFY(QDir().mkpath(env_->baseDir() + "INI"));
    writeIni("m", {seoul()});
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    MemTable &table = form.memReport();
    table.append();
    table.fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("1"));
    table.fieldByName(QStringLiteral("CURR1"))->setAsFloat(1234.5);
    table.fieldByName(QStringLiteral("CURR2"))->setAsFloat(-1234567);
    table.post();
    // German swaps the separators, so 1234.5 shows "1.234,5"; Korean and C show "1,234.5"; the
    // fraction stays in every case.
    QCOMPARE(shownRows(form).value(QStringLiteral("1")).mid(1), shown);

    // Texts read back and dates in SQL never follow it.
    Field *curr1 = table.fieldByName(QStringLiteral("CURR1"));
    // Reading the field back as text uses '.' whatever the locale.
    QCOMPARE(curr1->asString(), QStringLiteral("1234.5"));
    curr1->setEditFormat(QStringLiteral("#,##0.00"));
    // An explicit edit format is applied with ',' thousands and '.' decimals under this locale
    // too.
    QCOMPARE(curr1->editTextFor(1234.5), QStringLiteral("1,234.50"));
    // Parsing text to a number also takes '.' as the decimal point here.
    QCOMPARE(CleanStrToFloatDef(QStringLiteral("1.5"), 0), 1.5);
    // Dates quoted for SQL keep the ISO-like form under every locale.
    QCOMPARE(DMT->Helper()->ToDateTimeQuotedString(encodeDateTime(2024, 3, 5, 13, 4, 5, 0)),
             QStringLiteral("'2024-03-05 13:04:05'"));
}

// ---- the form before GO ------------------------------------------------------------------

void TestGoodsStockList::lookBeforeGO()
{
    writeIni("m", demoBranches());
    // With kind "m" the second string is what lands in the search box, as checked below.
    TfGoodsStockList form(nullptr, QStringLiteral("8801"), QStringLiteral("100042"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.objectName(), QStringLiteral("fGoodsStockList"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Goods Stock List"));
    // Exact geometry and font pixel sizes are checked, so a layout change shows up here.
    QCOMPARE(form.size(), QSize(738, 420));
    QCOMPARE(form.font().pixelSize(), 11);
    for (const char *name : {"Panel1", "Panel2", "Panel3", "pnlListMenu"})
        QVERIFY2(form.findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("Panel1"))->height(), 41);
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("Panel3"))->height(), 60);
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("pnlListMenu"))->width(), 176);
    QCOMPARE(searchBox(form)->width(), 246);
    QCOMPARE(searchBox(form)->font().pixelSize(), 16);
    auto *label = form.findChild<QLabel *>(QStringLiteral("labRecordCount"));
    QCOMPARE(label->font().pixelSize(), 21);
    QVERIFY(label->font().bold());
    QVERIFY(label->alignment() & Qt::AlignRight);

    // GO, Close, the printer, the spreadsheet and the preferences buttons work. No button is
    // ever default, so Enter clicks none.
    const QMap<QString, QSize> sizes = {
        {"btnGO", {103, 31}}, {"btnClose", {103, 50}}, {"btnToExcel", {31, 29}}, {"btnToPrinter", {31, 29}}};
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        auto *button = form.findChild<QPushButton *>(it.key());
        QVERIFY2(button, qPrintable(it.key()));
        QCOMPARE(button->size(), it.value());
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    for (const char *name : {"btnToExcel", "btnToPrinter"}) {
        auto *button = form.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button->isEnabled());
        QVERIFY(!button->icon().isNull());
    }
    auto *preference = form.findChild<QToolButton *>(QStringLiteral("btnPreference"));
    QVERIFY(preference);
    QCOMPARE(preference->size(), QSize(58, 49));
    QVERIFY(preference->isEnabled());
    QVERIFY(!preference->icon().isNull());
    QVERIFY(form.findChild<QPushButton *>(QStringLiteral("btnGO"))->isEnabled());

    DbGrid *g = grid(form);
    QVERIFY(g);
    QCOMPARE(g->font().pixelSize(), 19);
    QCOMPARE(g->defaultRowHeight(), 27);
    QCOMPARE(g->titleHeight(), 27);
    QCOMPARE(g->dataSet(), &form.memReport());
    // 22 columns: CODE, NAME and CURR1 to CURR20.
    QCOMPARE(g->columnCount(), 22);
    QCOMPARE(g->column(0).title, QStringLiteral("Code"));
    QCOMPARE(g->column(0).width, 93);
    QCOMPARE(g->column(0).titleAlignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(g->column(1).title, QStringLiteral("GoodsName"));
    QCOMPARE(g->column(1).width, 146);
    QCOMPARE(g->column(1).titleAlignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // All twenty value columns are right-aligned, whether visible or not.
    for (int c = 2; c < 22; ++c)
        QCOMPARE(g->column(c).alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    auto *memReport = form.findChild<MemTable *>(QStringLiteral("memReport"));
    QCOMPARE(memReport, &form.memReport());
    QCOMPARE(memReport->fieldCount(), 22);
    QCOMPARE(memReport->fieldByName(QStringLiteral("CURR20"))->dataType(), ftCurrency);
    QCOMPARE(memReport->keyField(), QStringLiteral("CODE"));
    auto *query = form.findChild<SqlQuery *>(QStringLiteral("QRRD"));
    QVERIFY(query);
    // The branch query only reads.
    QVERIFY(query->readOnly());

    // The show read the settings and set the columns up, and queried nothing.
    QCOMPARE(form.branchList().size(), 3);
    // One column per branch in use, then Sum; the unused value columns are hidden.
    QCOMPARE(visibleTitles(form),
             (QStringList{"Code", "GoodsName", "Seoul Gangnam", "Busan Haeundae", "Daegu Dongseongno", "Sum"}));
    QCOMPARE(searchBox(form)->text(), QStringLiteral("100042"));
    // The table is open but empty, and the label stays blank until GO.
    QVERIFY(memReport->active());
    QCOMPARE(memReport->recordCount(), 0);
    QCOMPARE(countLabel(form), QString());
    // No branch was contacted: showing the form reads settings only.
    QVERIFY(!log().contains(QStringLiteral("Try Connect")));
    QVERIFY(form.formStat().IsReady());
}

// ---- GO ----------------------------------------------------------------------------------

void TestGoodsStockList::goEndToEnd_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("GO clicked") << "click";
    QTest::newRow("F10 in the search box") << "search";
    QTest::newRow("F10 in the grid") << "grid";
}

void TestGoodsStockList::goEndToEnd()
{
    QFETCH(QString, trigger);
    writeIni("m", demoBranches());
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QAbstractItemModel *model = grid(form)->model();
    // GO must refill the grid with a single model reset, not through row or cell signals; the
    // spies count each kind.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);

    if (trigger == "click")
        clickButton(form, "btnGO");
    else if (trigger == "search")
        QTest::keyClick(searchBox(form), Qt::Key_F10);
    else
        QTest::keyClick(grid(form), Qt::Key_F10);

    QVERIFY(form.isVisible());
    QCOMPARE(boxes().size(), 0);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(layout.size(), 0);
    // After GO the current record is back on the first row.
    QCOMPARE(form.memReport().recNo(), 1);

    QCOMPARE(visibleTitles(form),
             (QStringList{"Code", "GoodsName", "Seoul Gangnam", "Busan Haeundae", "Daegu Dongseongno", "Sum"}));
    // Columns 6 to 21 hold CURR5 to CURR20, hidden with three branches; CURR4 at column 5 is the
    // Sum.
    for (int i = 5; i <= 20; ++i)
        QVERIFY2(grid(form)->isColumnHidden(1 + i), qPrintable(QString::number(i)));

    const QMap<QString, QStringList> rows = shownRows(form);
    // Expected rows from the fixtures: blank cells stand for 0 or no stock; 100005 is blank in
    // every column.
    const QMap<QString, QStringList> anchors = {
        {"100001", {"신라면 120g", "120", "80", "", "200"}},
        {"100002", {"Rice 10kg", "12", "14", "-2", "24"}},
        {"100003", {"Coca-Cola 500ml", "-3", "", "1,250", "1,247"}},
        {"100004", {"Kellogg's Corn Flakes", "", "7", "", "7"}},
        {"100005", {"햇반 210g", "", "", "", ""}},
        {"100006", {"Green tea 500ml", "4", "6", "", "10"}},
        {"100007", {"Dish soap 1L", "8", "", "", "8"}},
        {"100008", {"대구 사과 5kg", "", "", "9", "9"}},
    };
    for (auto it = anchors.begin(); it != anchors.end(); ++it)
        QCOMPARE(rows.value(it.key()), it.value());
    // 100005 holds a 0 from Seoul (a new row takes it); Busan's later 0 left its cell empty.
    QCOMPARE(stored(form.memReport(), "100005", "CURR1"), QStringLiteral("0"));
    QCOMPARE(stored(form.memReport(), "100005", "CURR2"), QStringLiteral("null"));
    QCOMPARE(stored(form.memReport(), "100005", "CURR4"), QStringLiteral("0"));

    // Another company, discontinued, not stocked, no number, and a goods only in Incheon.
    for (const char *absent : {"100091", "100092", "100093", "100099", ""})
        QVERIFY2(!rows.contains(QLatin1String(absent)), absent);
    QCOMPARE(rows.size(), model->rowCount());
    // One row per goods number the three branches hold (counted with isql on the fixtures).
    QCOMPARE(rows.size(), 60);
    QCOMPARE(countLabel(form), QStringLiteral("60"));

    // A title click sorts by the branch and sum columns too: ascending, then descending.
    QHeaderView *header = grid(form)->horizontalHeader();
    // With three branches the Sum sits at column 5 and is field CURR4.
    const int sumColumn = 5;
    for (const bool descending : {false, true}) {
        // The click lands 10 pixels into the section, at half the header's height, so it hits the
        // title and not its edge.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(sumColumn) + 10, header->height() / 2));
        QCOMPARE(grid(form)->sortIndicatorField(), QStringLiteral("CURR4"));
        QCOMPARE(grid(form)->sortIndicatorDescending(), descending);
        QList<double> sums;
        for (int r = 0; r < model->rowCount(); ++r)
            sums << form.memReport().valueAt(r, form.memReport().fieldByName("CURR4")->index()).toDouble();
        QList<double> sorted = sums;
        std::sort(sorted.begin(), sorted.end());
        if (descending)
            std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(sums, sorted);
    }
}

// GO again over the same branches: the table is emptied first, so no quantity counts twice.
void TestGoodsStockList::secondGO()
{
    writeIni("m", demoBranches());
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickButton(form, "btnGO");
    const QMap<QString, QStringList> first = shownRows(form);
    QCOMPARE(first.value("100001"), (QStringList{"신라면 120g", "120", "80", "", "200"}));

    // The second GO runs over the same branches.
    clickButton(form, "btnGO");
    QCOMPARE(boxes().size(), 0);
    // Same row count: no row was added twice.
    QCOMPARE(form.memReport().recordCount(), first.size());
    // Same cells: no quantity was added twice.
    QCOMPARE(shownRows(form), first);
    QCOMPARE(countLabel(form), QString::number(first.size()));
}

void TestGoodsStockList::closeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("where");
    QTest::newRow("Esc in the search box") << int(Qt::Key_Escape) << "search";
    QTest::newRow("F12 in the search box") << int(Qt::Key_F12) << "search";
    QTest::newRow("Esc in the grid") << int(Qt::Key_Escape) << "grid";
    QTest::newRow("F12 in the grid") << int(Qt::Key_F12) << "grid";
    // The key value 0 is unused for the button row.
    QTest::newRow("Close clicked") << 0 << "button";
}

void TestGoodsStockList::closeKeys()
{
    QFETCH(int, key);
    QFETCH(QString, where);
    // No settings file is written: closing works even when there are no branches.
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (where == "button")
        clickButton(form, "btnClose");
    else
        QTest::keyClick(where == "grid" ? static_cast<QWidget *>(grid(form)) : searchBox(form), Qt::Key(key));
    // Each key and the button hide the form.
    QVERIFY(!form.isVisible());
}

void TestGoodsStockList::enterInSearchBoxClicksNothing()
{
    writeIni("m", {seoul()});
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // One spy per push button on the form; shared_ptr holds them because QSignalSpy cannot be
    // copied.
    QList<std::shared_ptr<QSignalSpy>> clicks;
    for (QPushButton *button : form.findChildren<QPushButton *>())
        clicks << std::make_shared<QSignalSpy>(button, &QPushButton::clicked);

    searchBox(form)->setFocus();
    // Both the main Return key and the keypad Enter are tried.
    QTest::keyClick(searchBox(form), Qt::Key_Return);
    QTest::keyClick(searchBox(form), Qt::Key_Enter);

    QVERIFY(form.isVisible());
    for (const auto &spy : clicks)
        QCOMPARE(spy->size(), 0);
    // Nothing ran: no rows and no connect try in the log.
    QCOMPARE(form.memReport().recordCount(), 0);
    QVERIFY(!log().contains(QStringLiteral("Try Connect")));
}

void TestGoodsStockList::searchProbes_data()
{
    QTest::addColumn<QString>("goodsCode");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("Korean name") << "m"
                                 << "라면" << QStringList{"100001"};
    QTest::newRow("quote in the name") << "m"
                                       << "Kellogg's" << QStringList{"100004"};
    QTest::newRow("_ matches any one character") << "m"
                                                 << "Rice_10kg" << QStringList{"100002"};
    // The search "tape;;12" goes to the server unchanged and matches goods 100011.
    QTest::newRow(";; reaches the server") << "m"
                                           << "tape;;12" << QStringList{"100011"};
    QTest::newRow("% stays a wildcard") << "m"
                                        << "Coca%500" << QStringList{"100003"};
    // With the barcode kind the code column holds barcodes, so the match appears under its
    // barcode.
    QTest::newRow("barcode kind") << "b"
                                  << "8802407" << QStringList{"8802407000117"};
}

void TestGoodsStockList::searchProbes()
{
    QFETCH(QString, goodsCode);
    QFETCH(QString, search);
    QFETCH(QStringList, codes);
    writeIni(goodsCode, {seoul()});
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    searchBox(form)->setText(search);
    clickButton(form, "btnGO");
    QCOMPARE(boxes().size(), 0);
    // keys() is sorted, and an exact list means that only these goods matched.
    QCOMPARE(shownRows(form).keys(), codes);
}

// ---- number of branches ------------------------------------------------------------------

void TestGoodsStockList::branchCounts_data()
{
    QTest::addColumn<int>("count");
    // Twenty copies of the same warning.
    QTest::addColumn<QString>("sum100001"); // the sum shown for 100001 after GO; "-" for no row
    QTest::addColumn<QStringList>("warnings");

    // At 20 or more branches GO shows this warning twenty times and no rows; at 21 one more box
    // names index 20, the branch after the twenty value columns.
    const QStringList countWarnings(20, QStringLiteral("Invalid branch count."));
    QTest::newRow("0") << 0 << "-" << QStringList();
    // Every branch is the same Seoul file, which holds 120 of 100001, so 2 branches sum 240 and 19
    // sum 2,280.
    QTest::newRow("2") << 2 << "240" << QStringList();
    QTest::newRow("19") << 19 << "2,280" << QStringList();
    QTest::newRow("20") << 20 << "-" << countWarnings;
    QTest::newRow("21") << 21 << "-" << (countWarnings + QStringList{"Invalid branch index 20."});
}

void TestGoodsStockList::branchCounts()
{
    QFETCH(int, count);
    QFETCH(QString, sum100001);
    QFETCH(QStringList, warnings);
    // The branches share one Seoul file.
    const QString file = copyDb("seoul");
    QList<Branch> branches;
    for (int i = 0; i < count; ++i)
        branches << Branch{QStringLiteral("C%1").arg(i), QStringLiteral("Branch %1").arg(i + 1), QString(), file};
    writeIni("m", branches);
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QStringList titles{"Code", "GoodsName"};
    // Up to twenty branch titles; Sum shows only below twenty, since with twenty branches CURR20
    // is a branch column. For count 2: Code, GoodsName, Branch 1, Branch 2, Sum.
    for (int i = 0; i < qMin(count, 20); ++i)
        titles << QStringLiteral("Branch %1").arg(i + 1);
    if (count < 20)
        titles << QStringLiteral("Sum");
    QCOMPARE(visibleTitles(form), titles);

    clickButton(form, "btnGO");
    QStringList shown;
    // Every box must be a warning; their texts in order must match the expected list.
    for (const auto &box : boxes()) {
        QCOMPARE(box.caption, kWarnCaption);
        shown << box.text;
    }
    QCOMPARE(shown, warnings);
    // Every branch was still connected, also those the table has no column for.
    QCOMPARE(log().count(QStringLiteral(" Success Connect(0).")), count);

    const QMap<QString, QStringList> rows = shownRows(form);
    // "-" means no rows: the label shows 0, not blank, since a GO ran.
    if (sum100001 == "-") {
        QCOMPARE(rows.size(), 0);
        QCOMPARE(countLabel(form), QStringLiteral("0"));
    } else {
        QCOMPARE(rows.value("100001").last(), sum100001);
        // at(1) is the first branch's cell, which must hold Seoul's 120.
        QCOMPARE(rows.value("100001").at(1), QStringLiteral("120"));
        QCOMPARE(countLabel(form), QString::number(rows.size()));
    }
}

// ---- a branch that cannot be reached -----------------------------------------------------

void TestGoodsStockList::branchCountLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0") << 0 << false;
    // The expected text below names 1000 as the limit.
    QTest::newRow("the limit") << TIniFile::kMaxBranchCount << false;
    QTest::newRow("the limit + 1") << TIniFile::kMaxBranchCount + 1 << true;
    QTest::newRow("2147483647") << 2147483647 << true;
}

void TestGoodsStockList::branchCountLimit()
{
    QFETCH(int, count);
    QFETCH(bool, refused);
    const QString path = env_->baseDir() + "INI/BranchViewer.Ini";
    // Raw settings bytes with CRLF line ends: a count and no branch sections.
    const QByteArray before = "[PREFER]\r\nGOODSCODE=m\r\nBRANCHCOUNT=" + QByteArray::number(count) + "\r\n";
    writeBytes(path, before);

    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A refused count gives one box while the form reads its settings, and no branch list.
    if (refused) {
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().at(0).text,
                 QStringLiteral("TIniFile.Read(): BRANCHCOUNT in \"%1\" is %2, above the limit of "
                                "1000 branches.")
                     .arg(path)
                     .arg(count));
        QCOMPARE(form.branchList().size(), 0);
        // GO has no branch to query.
        clickButton(form, "btnGO");
        // GO adds no box, and no connect is tried.
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(countLabel(form), QStringLiteral("0"));
        QVERIFY(!log().contains(QStringLiteral("Try Connect")));
    } else {
        // Empty branches in use, as many as the count says; a column for each of the first 20.
        QCOMPARE(boxes().size(), 0);
        QCOMPARE(form.branchList().size(), count);
        // Count 0 shows Code, GoodsName and Sum; any other count here fills every value column,
        // leaving no room for the Sum.
        QCOMPARE(visibleTitles(form).size(), count == 0 ? 3 : 2 + TfGoodsStockList::kValueColumns);
    }
    // The file is byte for byte unchanged: reading it, refused or not, writes nothing back.
    QCOMPARE(readBytes(path), before);
}

namespace {

// A branch whose DIFFQTY is double precision, so a quantity can lie beyond 64 bits. Its goods in
// result order: 100000 (no other branch has it) 9, 100001 5, 100002 6, 100003 7, 100004 8; the
// row at `badRow` holds 1E19 instead.
QString wideQuantityBranch(int badRow)
{
    QString sql = QStringLiteral(
        "CREATE TABLE M_GOODS (COMPCODE VARCHAR(6), GOODSCODE VARCHAR(20), GOODSNO VARCHAR(20), BARCODE VARCHAR(20),"
        " GOODSNAME VARCHAR(100), YNUSE SMALLINT, YNSTOCK SMALLINT);\n"
        "CREATE TABLE D_SUMGOODS (COMPCODE VARCHAR(6), SUMDATE VARCHAR(8), CHITKIND SMALLINT, GOODSCODE VARCHAR(20),"
        " DIFFQTY DOUBLE PRECISION, YNUSE SMALLINT);\n");
    // Row i gets goods W<i>, number 10000<i> and barcode 88000<i>, all in use and stocked.
    for (int i = 0; i < 5; ++i) {
        sql += QStringLiteral("INSERT INTO M_GOODS VALUES ('000000', 'W%1', '10000%1', '88000%1', 'Wide %1', 1, 1);\n"
                              "INSERT INTO D_SUMGOODS VALUES ('000000', '99999999', 1, 'W%1', %2, 1);\n")
                   .arg(i)
                   .arg(i == badRow ? QStringLiteral("1E19") : QString::number(i == 0 ? 9 : 4 + i));
    }
    // The COMMIT keeps the inserted rows in the file.
    return sql + QStringLiteral("COMMIT;\n");
}

} // namespace

void TestGoodsStockList::branchFailsPartWay_data()
{
    QTest::addColumn<int>("badRow");
    QTest::newRow("first row") << 0;
    QTest::newRow("third row") << 2;
    QTest::newRow("last row") << 4;
}

void TestGoodsStockList::branchFailsPartWay()
{
    QFETCH(int, badRow);
    const Branch first = seoul();
    // The first branch's figures alone: they must stay exactly so.
    writeIni("m", {first});
    QMap<QString, QStringList> alone;
    {
        TfGoodsStockList form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        clickButton(form, "btnGO");
        alone = shownRows(form);
    }
    QVERIFY(alone.contains(QStringLiteral("100001")));
    // 100000 exists only in the wide branch, so a row for it would mean the failed branch's rows
    // were kept.
    QVERIFY(!alone.contains(QStringLiteral("100000")));

    // An embedded branch (no host) whose file is created fresh in the test's copy folder.
    const Branch wide{"W01", "Wide", QString(), dbCopies_->filePath("wide.fdb")};
    QString error;
    QVERIFY2(TestDatabase::createFile(wide.file, QString(), &error), qPrintable(error));
    QVERIFY2(TestDatabase::runScript(wide.file, wideQuantityBranch(badRow), &error), qPrintable(error));
    writeIni("m", {first, wide});
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickButton(form, "btnGO");

    // One box, naming the branch as a failed connect or statement does.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().at(0).caption, kInfoCaption);
    // An embedded branch's title has nothing before the "/", so it reads TDMT[/path].
    const QString text =
        QStringLiteral("Error: TDMT[/%1]: 1E19 is not a valid value for field 'STOCKQTY'.").arg(wide.file);
    // The box must start with this text; more may follow it.
    QVERIFY2(boxes().at(0).text.startsWith(text), qPrintable(boxes().at(0).text));
    // mid(7) drops "Error: ", so the log holds the message without that prefix.
    QVERIFY(log().contains(text.mid(7)));

    // The failed branch's column stays empty and its goods get no row: the sum is the first
    // branch's.
    QMap<QString, QStringList> expected;
    // Each reference row {name, Seoul, sum} gets an empty wide column: {name, Seoul, "", sum}.
    // Whether the bad row comes first, third or last, none of the wide branch's rows count.
    for (auto it = alone.begin(); it != alone.end(); ++it)
        expected.insert(it.key(), {it.value().at(0), it.value().at(1), QString(), it.value().at(2)});
    QCOMPARE(shownRows(form), expected);
    MemTable &table = form.memReport();
    const int curr2 = table.fieldByName(QStringLiteral("CURR2"))->index();
    // CURR2, the wide branch's field, must be null in every row.
    for (int r = 0; r < table.recordCount(); ++r)
        QVERIFY(isNullValue(table.valueAt(r, curr2)));
    QCOMPARE(countLabel(form), QString::number(alone.size()));
}

void TestGoodsStockList::unreachableBranch_data()
{
    QTest::addColumn<bool>("network");
    QTest::newRow("missing embedded file") << false;
    QTest::newRow("nothing listening, next to a server branch") << true;
}

void TestGoodsStockList::unreachableBranch()
{
    QFETCH(bool, network);
    Branch first = seoul();
    // This file is never created, so the embedded connect fails.
    Branch bad{"X01", "Nowhere", QString(), dbCopies_->filePath("missing.fdb")};
    // In the network row Seoul goes through the test server, and the bad branch points at a
    // loopback port nothing listens on, given as host/port.
    if (network) {
        const TestServer server = TestServers::firebird();
        QVERIFY2(server.valid, qPrintable(server.error));
        // The server's password lets Seoul log in.
        qputenv("COMM_FIREBIRD_PASSWORD", server.password.toUtf8());
        first.dbip = server.firebirdHost();
        const int port = freePort();
        QVERIFY(port > 0);
        bad.dbip = QStringLiteral("127.0.0.1/%1").arg(port);
        bad.file = QStringLiteral("/db/none.fdb");
    }
    writeIni("m", {first, bad, daegu()});
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickButton(form, "btnGO");

    // The title the data module uses for this branch, the host and file joined by "/".
    const QString title = QStringLiteral("TDMT[%1/%2]").arg(bad.dbip, bad.file);
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().at(0).caption, kInfoCaption);
    QCOMPARE(boxes().at(0).text, QStringLiteral("Error: %1.Connect(): Connect to database.").arg(title));
    QStringList tries;
    // Only this branch's connect lines are gathered, each cut to its "Try Connect(" part.
    for (const QString &line : log().split(QStringLiteral("\r\n")))
        if (line.contains(title + QStringLiteral(" Try Connect(")))
            tries << line.mid(line.indexOf(QStringLiteral("Try Connect(")));
    // Four tries, 0 to 3: the first try and three retries.
    QCOMPARE(tries, (QStringList{"Try Connect(0).", "Try Connect(1).", "Try Connect(2).", "Try Connect(3)."}));
    // A wait follows every failed try, the last one included; nothing else waited.
    QCOMPARE(waits_, QList<int>(4, 500));

    // The other two branches filled their columns and the sum; the failed one stays empty.
    const QMap<QString, QStringList> rows = shownRows(form);
    // For 100003, Seoul has -3 and Daegu 1,250, so the sum is 1,247 with the bad branch blank.
    QCOMPARE(rows.value("100003"), (QStringList{"Coca-Cola 500ml", "-3", "", "1,250", "1,247"}));
    // 100001 exists only in Seoul, so the sum equals Seoul's 120.
    QCOMPARE(rows.value("100001"), (QStringList{"신라면 120g", "120", "", "", "120"}));
    QCOMPARE(countLabel(form), QString::number(rows.size()));
}

void TestGoodsStockList::branchSetUpFails()
{
    writeIni("m", {seoul(), busan(), daegu()});
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // A Firebird branch's set-up fails when the account it is opened with cannot be read. The
    // secret settings turn unreadable while the first branch's rows are read and are mended when
    // the box shows, so the second branch's set-up alone meets the failure.
    const QString secrets = env_->baseDir() + "INI/Secrets.ini";
    auto *query = form.findChild<SqlQuery *>(QStringLiteral("QRRD"));
    QVERIFY(query);
    bool broken = false;
    // Runs on each scroll of the branch query, that is while Seoul's rows are read; std::exchange
    // returns the old flag, so the settings are broken only once.
    query->addAfterScrollHandler([&](DataSet &) {
        if (std::exchange(broken, true))
            return;
        QFile file(secrets);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The USER value written here is one the reload cannot read, as the expected box text
        // shows.
        file.write("[FIREBIRD]\r\nUSER=\xC3\x28\r\n");
        file.close();
        SecretSettings::reload();
    });
    // Ownership moves into install, so a reference to the hook is kept for the checks below.
    auto hooked = std::make_unique<BoxHookDialogs>();
    BoxHookDialogs &dialogs = *hooked;
    // When the box for Busan shows, the secrets file goes and is re-read, so Daegu opens normally.
    dialogs.onBox = [&] {
        QFile::remove(secrets);
        SecretSettings::reload();
    };
    // install returns the service it replaces, which is kept so it can be put back.
    std::unique_ptr<DialogService> previous = DialogService::install(std::move(hooked));
    // The guard puts back the earlier service on every exit, including an early return from a
    // failed check.
    const auto restore = qScopeGuard([&] { DialogService::install(std::move(previous)); });

    clickButton(form, "btnGO");
    QVERIFY(broken);
    // The hook's own record is read, because it was the installed service during GO.
    QCOMPARE(dialogs.entries.size(), 1);
    QCOMPARE(dialogs.entries.at(0).caption, kInfoCaption);
    QCOMPARE(dialogs.entries.at(0).text, QStringLiteral("Error: Invalid UTF-8 text."));
    // The branches on either side filled their columns and the sum; the failed one stays empty.
    const QMap<QString, QStringList> rows = shownRows(form);
    QCOMPARE(rows.value("100003"), (QStringList{"Coca-Cola 500ml", "-3", "", "1,250", "1,247"}));
    // 100001 is Seoul's alone; Busan's column is blank because its set-up failed.
    QCOMPARE(rows.value("100001"), (QStringList{"신라면 120g", "120", "", "", "120"}));
    QCOMPARE(countLabel(form), QString::number(rows.size()));
}

// ---- the account the branches are opened with --------------------------------------------

void TestGoodsStockList::credentials_data()
{
    QTest::addColumn<bool>("configured");
    QTest::newRow("password configured in the environment") << true;
    QTest::newRow("nothing configured: the built-in default") << false;
}

void TestGoodsStockList::credentials()
{
    QFETCH(bool, configured);
    const TestServer server = TestServers::firebird();
    QVERIFY2(server.valid, qPrintable(server.error));
    // The user is always set from the server; only the configured row also sets the password.
    qputenv("COMM_FIREBIRD_USER", server.user.toUtf8());
    if (configured)
        qputenv("COMM_FIREBIRD_PASSWORD", server.password.toUtf8());
    Branch branch = seoul();
    // Seoul's file is reached through the test server rather than embedded.
    branch.dbip = server.firebirdHost();
    writeIni("m", {branch});
    // One try: a failed login costs seconds, and the retries are tested with the unreachable branch.
    DMT->SetConnectRetryCount(0);
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickButton(form, "btnGO");

    const QMap<QString, QStringList> rows = shownRows(form);
    if (configured) {
        QCOMPARE(boxes().size(), 0);
        // One branch: {name, Seoul, sum}.
        QCOMPARE(rows.value("100001"), (QStringList{"신라면 120g", "120", "120"}));
    } else {
        // The server's password is made anew for every run: no built-in one opens it.
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().at(0).text,
                 QStringLiteral("Error: TDMT[%1/%2].Connect(): Connect to database.").arg(branch.dbip, branch.file));
        QCOMPARE(rows.size(), 0);
    }
    // Both rows try at least once.
    QVERIFY(log().contains(QStringLiteral(" Try Connect(0).")));
    // Neither the log nor any box caption or text may contain the password.
    QVERIFY2(!log().contains(server.password), "the password reached the log");
    for (const auto &box : boxes())
        QVERIFY2(!box.text.contains(server.password) && !box.caption.contains(server.password),
                 "the password reached a box");
}

// ---- opening from the main form ----------------------------------------------------------

void TestGoodsStockList::stockButton()
{
    writeIni("m", {seoul()});
    // Only a program name, so the main form opens normally with no run mode.
    TfKavro2012BranchViewerMain mainForm(QStringList{"prog"});
    // The main window becomes the stock form's parent, which the check below compares.
    Application::setMainWindow(&mainForm);
    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));

    bool seen = false;
    whenStockFormUp([&](TfGoodsStockList &form) {
        seen = true;
        QCOMPARE(form.parentWidget(), &mainForm);
        QVERIFY(form.isModal());
        QCOMPARE(searchBox(form)->text(), QString());
        QCOMPARE(form.memReport().recordCount(), 0);
    });
    auto *button = mainForm.findChild<QPushButton *>(QStringLiteral("btnGoodsStockList"));
    QVERIFY(button->isEnabled());
    // The click returns only after the modal form has closed, so seen is read afterwards.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(mainForm.isVisible());
    QVERIFY(!log().contains(QStringLiteral("Try Connect")));

    // The form has no OK action.
    whenStockFormUp([](TfGoodsStockList &) {});
    // Launch shows the form modally and returns after the Escape; closing without an OK action
    // gives false.
    QCOMPARE(TfGoodsStockList::Launch(QStringLiteral("880"), QStringLiteral("1")), false);
}

// ---- preferences from the stock form ------------------------------------------------------

void TestGoodsStockList::preferencesWithNewBranch()
{
    writeIni("m", {seoul(), busan()});
    TfGoodsStockList form;
    form.setWindowModality(Qt::ApplicationModal); // as Launch shows it
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // GO first, so there are rows that must go once the branches change.
    clickButton(form, "btnGO");
    QVERIFY(form.memReport().recordCount() > 0);
    QVERIFY(!countLabel(form).isEmpty());

    const Branch daegu = this->daegu();
    bool seen = false;
    QWidget *parentSeen = nullptr;
    whenPreferencesUp([&](TfConfigInput &prefs) {
        seen = true;
        parentSeen = prefs.parentWidget();
        // Fills the branch fields, adds the branch to the list, then confirms the dialog.
        prefs.findChild<QLineEdit *>(QStringLiteral("edBranchCode"))->setText(daegu.code);
        prefs.findChild<QLineEdit *>(QStringLiteral("edBranchName"))->setText(daegu.name);
        prefs.findChild<FileNameEdit *>(QStringLiteral("edBranchDBFilename"))->setFileName(daegu.file);
        QTest::mouseClick(prefs.findChild<QPushButton *>(QStringLiteral("btnBranchAdd")), Qt::LeftButton);
        QTest::mouseClick(prefs.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("btnPreference")), Qt::LeftButton);
    QVERIFY(seen);
    // The dialog opens as a child of the stock form.
    QCOMPARE(parentSeen, &form);

    // The old sums must not stand under the new titles.
    QCOMPARE(visibleTitles(form),
             (QStringList{"Code", "GoodsName", "Seoul Gangnam", "Busan Haeundae", "Daegu Dongseongno", "Sum"}));
    // Rows and label are cleared and GO is not repeated by itself; the branch list now has three
    // entries.
    QCOMPARE(form.memReport().recordCount(), 0);
    QCOMPARE(countLabel(form), QString());
    QCOMPARE(form.branchList().size(), 3);

    // GO fills the new column.
    clickButton(form, "btnGO");
    // The new Daegu column is filled: 1,250 for 100003, with the sum 1,247.
    QCOMPARE(shownRows(form).value("100003"), (QStringList{"Coca-Cola 500ml", "-3", "", "1,250", "1,247"}));
}

void TestGoodsStockList::sameBranchesInUse_data()
{
    QTest::addColumn<RBRANCHINFOLIST>("changed");
    QTest::addColumn<bool>("same");
    const RBRANCHINFO a{"A", "Seoul", "10.0.0.1", "/db/a.fdb", true};
    const RBRANCHINFO b{"B", "Busan", "", "/db/b.fdb", true};
    // Copies a branch and sets one of its text members through the member pointer.
    const auto with = [](RBRANCHINFO branch, QString RBRANCHINFO::*field, const char *value) {
        branch.*field = QString::fromLatin1(value);
        return branch;
    };
    QTest::newRow("unchanged") << RBRANCHINFOLIST{a, b} << true;
    // A changed code alone still counts as the same; a change in count, order, name, host or file
    // does not.
    QTest::newRow("only a code") << RBRANCHINFOLIST{with(a, &RBRANCHINFO::sCode, "X"), b} << true;
    QTest::newRow("one more") << RBRANCHINFOLIST{a, b, a} << false;
    QTest::newRow("one less") << RBRANCHINFOLIST{a} << false;
    QTest::newRow("order") << RBRANCHINFOLIST{b, a} << false;
    QTest::newRow("name") << RBRANCHINFOLIST{a, with(b, &RBRANCHINFO::sName, "Busan 2")} << false;
    QTest::newRow("host") << RBRANCHINFOLIST{with(a, &RBRANCHINFO::sDBIP, "10.0.0.2"), b} << false;
    QTest::newRow("file") << RBRANCHINFOLIST{a, with(b, &RBRANCHINFO::sDBFilename, "/db/c.fdb")} << false;
}

void TestGoodsStockList::sameBranchesInUse()
{
    QFETCH(RBRANCHINFOLIST, changed);
    QFETCH(bool, same);
    const RBRANCHINFOLIST before{{"A", "Seoul", "10.0.0.1", "/db/a.fdb", true}, {"B", "Busan", "", "/db/b.fdb", true}};
    // Compares two lists without any form or database.
    QCOMPARE(TfGoodsStockList::SameBranchesInUse(before, changed), same);
}

void TestGoodsStockList::preferencesKeepRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK without a branch change") << "ok";
    QTest::newRow("Cancel") << "cancel";
}

void TestGoodsStockList::preferencesKeepRows()
{
    QFETCH(QString, how);
    writeIni("m", {seoul(), busan()});
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickButton(form, "btnGO");
    const QMap<QString, QStringList> before = shownRows(form);
    const QString count = countLabel(form);
    QVERIFY(!before.isEmpty());

    bool seen = false;
    whenPreferencesUp([&](TfConfigInput &prefs) {
        seen = true;
        if (how == "ok") {
            // Only the goods-code kind changes; the branches stay.
            auto *combo = prefs.findChild<QComboBox *>(QStringLiteral("cboGoodsCode"));
            // Focus, then Up, changes the selected kind; F10 on the dialog then confirms it.
            combo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(combo, Qt::Key_Up);
            QTest::keyClick(&prefs, Qt::Key_F10);
        } else {
            // Cancel leaves the settings as they were.
            QTest::mouseClick(prefs.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        }
    });
    QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("btnPreference")), Qt::LeftButton);
    QVERIFY(seen);
    // The rows and count from before the dialog are still shown, and no box appeared.
    QCOMPARE(shownRows(form), before);
    QCOMPARE(countLabel(form), count);
    QCOMPARE(boxes().size(), 0);
}

void TestGoodsStockList::preferencesChangeABranch_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("firstTitle");
    QTest::newRow("renamed") << "edBranchName"
                             << "Seoul Yeoksam";
    QTest::newRow("other database file") << "edBranchDBFilename"
                                         << "Seoul Gangnam";
}

void TestGoodsStockList::preferencesChangeABranch()
{
    // The number of branches stays, but the sums of the first column belong to another branch
    // (or title) now: they must go.
    QFETCH(QString, edit);
    QFETCH(QString, firstTitle);
    writeIni("m", {seoul(), busan()});
    // Daegu's copy serves as another database file for the first branch.
    const QString otherFile = daegu().file;
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickButton(form, "btnGO");
    QVERIFY(form.memReport().recordCount() > 0);
    QVERIFY(!countLabel(form).isEmpty());

    bool seen = false;
    whenPreferencesUp([&](TfConfigInput &prefs) {
        seen = true;
        // The first branch is the current one.
        if (edit == "edBranchName")
            prefs.findChild<QLineEdit *>(QStringLiteral("edBranchName"))->setText(firstTitle);
        else
            prefs.findChild<FileNameEdit *>(QStringLiteral("edBranchDBFilename"))->setFileName(otherFile);
        // Saves the edit into the current branch, then confirms.
        QTest::mouseClick(prefs.findChild<QPushButton *>(QStringLiteral("btnBranchSave")), Qt::LeftButton);
        QTest::mouseClick(prefs.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("btnPreference")), Qt::LeftButton);
    QVERIFY(seen);
    // Still two branches, but the rows are cleared because the first branch's title or file
    // changed.
    QCOMPARE(form.branchList().size(), 2);
    QCOMPARE(visibleTitles(form), (QStringList{"Code", "GoodsName", firstTitle, "Busan Haeundae", "Sum"}));
    QCOMPARE(form.memReport().recordCount(), 0);
    QCOMPARE(countLabel(form), QString());
}

void TestGoodsStockList::runMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("goodsCode");
    QTest::addColumn<QString>("search");
    // "-t STOCK" opens the stock form; with kind "m" the -m value fills the search box.
    QTest::newRow("-m with managed numbers") << QStringList{"-t", "STOCK", "-m", "100042"} << "m"
                                             << "100042";
    // With barcodes, -b is used; it is absent here, so the search box stays empty.
    QTest::newRow("-m with barcodes: the empty -b") << QStringList{"-t", "STOCK", "-m", "100042"} << "b"
                                                    << "";
    // The mode switch and its value are matched without regard to case.
    QTest::newRow("mode folded, -b with barcodes") << QStringList{"-T", "stock", "-b", "8801", "-m", "100042"} << "b"
                                                   << "8801";
    // Kind "M" counts as barcodes, so -b fills the search box.
    QTest::newRow("upper-case M selects barcodes") << QStringList{"-t", "Stock", "-b", "8801", "-m", "100042"} << "M"
                                                   << "8801";
}

void TestGoodsStockList::runMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, goodsCode);
    QFETCH(QString, search);
    writeIni(goodsCode, {seoul()});
    // Arguments follow a program name, as on a command line.
    TfKavro2012BranchViewerMain mainForm(QStringList{"prog"} + arguments);
    Application::setMainWindow(&mainForm);

    bool seen = false;
    whenStockFormUp([&](TfGoodsStockList &form) {
        seen = true;
        QVERIFY(mainForm.isVisible());
        QCOMPARE(form.parentWidget(), &mainForm);
        QCOMPARE(searchBox(form)->text(), search);
        // Nothing is queried before GO, also in this mode.
        QCOMPARE(form.memReport().recordCount(), 0);
        QVERIFY(!log().contains(QStringLiteral("Try Connect")));
    });
    bool timedOut = false;
    // If the form never shows or never closes, the watchdog ends the event loop after 30 seconds
    // with 1, so the run cannot hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(30000);
    // Showing the main form starts the run mode that opens the stock form; the check then closes
    // it with Escape.
    mainForm.show();
    // Closing the stock form ends the program's event loop.
    const int result = QCoreApplication::exec();
    QVERIFY(!timedOut);
    // 0 means the loop ended because the stock form closed, not because of the watchdog.
    QCOMPARE(result, 0);
    QVERIFY(seen);
}

// The program's own application object, whose event delivery holds the exception barrier.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestGoodsStockList test;
    // Runs every test slot of the object under the program's application object.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_goodsstocklist.moc"
