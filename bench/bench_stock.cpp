// The stock table benchmark (run by scripts/bench.sh, never by ctest).
//
//   bench_stock roundtrip --header
//   bench_stock roundtrip --label <mode> --host <DB IP> <branch.fdb>...
//       Floor: each branch opened with QIBASE directly (the connection layer's options), the
//       form's statement run forward-only and the three values of every row read, then closed.
//       Whole: the stock form's GO on an offscreen form over the same files, named by a
//       settings file in a temporary base folder. Credentials come from the environment
//       (COMM_FIREBIRD_USER / COMM_FIREBIRD_PASSWORD) for both. One warm-up each, then five
//       alternating rounds; prints one table row with both medians and their ratio.
//
//   bench_stock merge [--branches 19] [--rows 100000]
//       Result rows of every branch made in memory first (same codes in every branch, about
//       one in ten 0, some halves), then merged into the form's memReport through its merge
//       function as GO does: grid attached, controls disabled, then one enableControls.
//       Without and with a sort index current (a click on the "GoodsName" title). Counts the
//       grid model's signals over that span and times enableControls to the first paint.
//
//   bench_stock print [--rows 100000]
//       The merge command's table (19 branches, 22 shown columns) printed at the print forms'
//       default options, all columns at the model's widths, every row. Whole: the column model
//       on the grid, the page layout into a page store and the printer service printing every
//       page to a PDF file (as "Print to File (PDF)" sets it), until the file is closed. Raw: a
//       plain QPainter loop on a QPdfWriter (A4, same resolution) drawing the same texts at the
//       same places in the same fonts on as many pages, from text arrays made before the clock
//       starts. Preview: the print preview form on the same table, from its show to its first
//       painted page. One warm-up each, then five alternating rounds; medians.
//
//   bench_stock excel [--rows 100000]
//       The merge command's table (19 branches) written as .xlsx: the spreadsheet writer's plain
//       QueryToFile on the form's grid and table, saved to a temporary folder, against a bare
//       libxlsxwriter loop writing the same cells from arrays prepared before the clock starts
//       (constant memory, same folder for temporary files, same formats and cell kinds). One
//       warm-up each, then five alternating rounds; rate = cells / median time. Memory: the
//       growth of the peak resident size over each whole round (free heap trimmed and the peak
//       reset through /proc/self/clear_refs first) per cell, the largest round.
//       Both files must hold the same sheet XML.
//
// Exit status 1 when a run could not be made or gave a wrong result; a missed speed target only
// shows in the table.

#include "app/AppStartUp.h"
#include "app/uDMTemp.h"
#include "app/ufGoodsStockList.h"
#include "data/uCommDMBase.h"
#include "data/uCommExcelWriter.h"
#include "data/uCommPrintLayout.h"
#include "data/uCommPrintPreview.h"
#include "data/ufCommPrintPrev.h"
#include "platform/core/AppPaths.h"
#include "platform/core/StartUp.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/PageStore.h"
#include "platform/ui/PageView.h"
#include "platform/ui/PrinterService.h"
#include "tests/support/RecordingDialogService.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr int kWarmUps = 1;
constexpr int kRounds = 5;
constexpr double kRatioTarget = 1.15;
constexpr double kMergeTarget = 2000000.0;   // rows per second
constexpr double kPrintRatioTarget = 0.7;    // whole speed over raw speed, at least
constexpr double kPreviewShareTarget = 0.05; // preview time over the whole PDF time, at most
constexpr double kExcelRateTarget = 0.8;     // whole rate / raw rate, at least
constexpr double kExcelBytesTarget = 48.0;   // peak bytes per cell, at most
const QString kProgramName = QStringLiteral("Kavro2012BranchViewer");

[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "bench_stock: %s\n", qPrintable(text));
    std::fflush(stdout);
    std::exit(1);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// ---- the program's surroundings ------------------------------------------------------------

struct BranchFile
{
    QString host;
    QString file;
};

// INI/BranchViewer.Ini in the program's own format (UTF-8 with BOM, CR LF, upper-case keys).
void writeSettings(const QString &baseDir, const std::vector<BranchFile> &branches)
{
    QDir(baseDir).mkpath(QStringLiteral("INI"));
    QString text =
        QStringLiteral("\uFEFF[PREFER]\r\nINI_VERSION=\r\nGOODSCODE=m\r\nBRANCHCOUNT=%1\r\n\r\n").arg(branches.size());
    for (size_t i = 0; i < branches.size(); ++i) {
        text += QStringLiteral("[BRANCH%1]\r\nCODE=B%2\r\nNAME=Branch %2\r\n"
                               "DBIP=%3\r\nDBFILENAME=%4\r\nYNUSE=1\r\n\r\n")
                    .arg(i)
                    .arg(i + 1, 2, 10, QLatin1Char('0'))
                    .arg(branches[i].host, branches[i].file);
    }
    QSaveFile file(baseDir + QStringLiteral("/INI/BranchViewer.Ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        fail(QStringLiteral("cannot write the settings file in %1").arg(baseDir));
}

// The globals as main() makes them, on a temporary base folder, with boxes recorded instead of
// shown (a box during a run means a branch failed: the run is void).
class Surroundings
{
public:
    Surroundings(int &argc, char **argv, const std::vector<BranchFile> &branches)
    {
        if (!home_.isValid())
            fail(QStringLiteral("no temporary folder"));
        writeSettings(home_.path(), branches);
        AppPaths::setBaseDir(home_.path());
        AppPaths::setProgramName(kProgramName);
        try {
            appStartUp(startUp_);
        } catch (const Exception &e) {
            fail(QStringLiteral("start-up: ") + e.message());
        }
        app_ = std::make_unique<Application>(argc, argv);
        dialogs_ = std::make_unique<ScopedRecordingDialogs>();
        dataModule_ = std::make_unique<ScopedDMT>();
    }

    ~Surroundings()
    {
        startUp_.shutDown();
        dataModule_.reset();
        dialogs_.reset();
        AppPaths::setProgramName(QString());
        AppPaths::setBaseDir(QString());
    }

    RecordingDialogService &dialogs() { return **dialogs_; }

    void failOnBoxes(const QString &when)
    {
        if (dialogs().entries.isEmpty())
            return;
        fail(QStringLiteral("%1 showed a box: %2").arg(when, dialogs().entries.first().text));
    }

private:
    QTemporaryDir home_;
    StartUp startUp_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<ScopedRecordingDialogs> dialogs_;
    std::unique_ptr<ScopedDMT> dataModule_;
};

// Shows the form as the program does and waits until it can paint.
void showForm(TfGoodsStockList &form)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        fail(QStringLiteral("the form was never exposed"));
    QCoreApplication::processEvents();
}

template <typename T>
T *child(QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        fail(QStringLiteral("the form has no %1").arg(QLatin1String(name)));
    return found;
}

// Counts what a grid model tells its views.
struct ModelSignals
{
    int resets = 0;
    int inserted = 0;
    int removed = 0;
    int changed = 0;
    int moved = 0;
    int layout = 0;

    std::vector<QMetaObject::Connection> connections;

    void listen(QAbstractItemModel *model)
    {
        connections.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++resets; }));
        connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, [this] { ++inserted; }));
        connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this] { ++removed; }));
        connections.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged, [this] { ++changed; }));
        connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsMoved, [this] { ++moved; }));
        connections.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] { ++layout; }));
    }
    void stop()
    {
        for (const auto &c : connections)
            QObject::disconnect(c);
        connections.clear();
    }
    bool onlyOneReset() const
    {
        return resets == 1 && inserted == 0 && removed == 0 && changed == 0 && moved == 0 && layout == 0;
    }
    QString text() const
    {
        return QStringLiteral("reset %1, rowsInserted %2, dataChanged %3, other %4")
            .arg(resets)
            .arg(inserted)
            .arg(changed)
            .arg(removed + moved + layout);
    }
};

// ---- floor vs whole ------------------------------------------------------------------------

struct Totals
{
    qint64 rows = 0;    // result rows over all branches
    double rounded = 0; // sum of every row's quantity rounded half to even
};

// The bare driver: what reading the statement's rows costs at the least.
Totals runFloor(const std::vector<BranchFile> &branches, const QString &sql)
{
    const QString user = TCommDMBase::ConfiguredFirebirdUser();
    const QString password = TCommDMBase::ConfiguredFirebirdPassword();
    const QString connectionName = QStringLiteral("bench_floor");
    Totals totals;
    for (const BranchFile &branch : branches) {
        // Firebird's "host/port" form, split as the connection layer splits it.
        QString host = branch.host.trimmed();
        int port = 0;
        if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0) {
            port = host.mid(slash + 1).trimmed().toInt();
            host = host.left(slash).trimmed();
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
            db.setHostName(host);
            if (!host.isEmpty() && port > 0)
                db.setPort(port);
            db.setDatabaseName(branch.file);
            db.setUserName(user);
            db.setPassword(password);
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
            if (!db.open())
                fail(QStringLiteral("floor: cannot open %1: %2").arg(branch.file, db.lastError().text()));
            {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                if (!query.exec(sql))
                    fail(QStringLiteral("floor: %1").arg(query.lastError().text()));
                while (query.next()) {
                    const QVariant code = query.value(0);
                    const QVariant name = query.value(1);
                    const QVariant qty = query.value(2);
                    if (code.isNull() || name.typeId() != QMetaType::QString)
                        fail(QStringLiteral("floor: unexpected row in %1").arg(branch.file));
                    ++totals.rows;
                    totals.rounded += std::nearbyint(qty.toDouble()); // ties to even
                }
                if (query.lastError().isValid())
                    fail(QStringLiteral("floor: %1").arg(query.lastError().text()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    return totals;
}

struct WholeRun
{
    double ms = 0;
    ModelSignals signalCounts;
};

// The form's GO as a user starts it, timed from the click until GO returns.
WholeRun runWhole(Surroundings &env, QPushButton *go, QAbstractItemModel *model)
{
    WholeRun run;
    run.signalCounts.listen(model);
    QElapsedTimer timer;
    timer.start();
    go->click();
    run.ms = msSince(timer);
    run.signalCounts.stop();
    env.failOnBoxes(QStringLiteral("GO"));
    QCoreApplication::processEvents(); // the paint the reset asked for, outside the timing
    return run;
}

Totals reportTotals(MemTable &report, const QString &sumField)
{
    Totals totals;
    totals.rows = report.recordCount();
    const int sum = report.fieldByName(sumField)->index();
    for (int row = 0; row < report.recordCount(); ++row) {
        const QVariant &v = report.valueAt(row, sum);
        totals.rounded += v.isValid() ? v.toDouble() : 0;
    }
    return totals;
}

void printRoundtripHeader()
{
    std::printf("%-9s %8s %12s %10s %10s %7s  %-7s %s\n", "mode", "branches", "goods/branch", "floor ms", "whole ms",
                "ratio", "target", "grid signals per GO");
}

int runRoundtrip(int &argc, char **argv, const QString &label, const QString &host, const QStringList &files)
{
    if (files.isEmpty() || files.size() > TfGoodsStockList::kValueColumns - 1)
        fail(QStringLiteral("roundtrip needs 1..%1 database files").arg(TfGoodsStockList::kValueColumns - 1));
    std::vector<BranchFile> branches;
    for (const QString &f : files)
        branches.push_back({host, QFileInfo(f).absoluteFilePath()});

    Surroundings env(argc, argv, branches);
    const QString sql =
        TCommDMBase::FirebirdFixUp(TfGoodsStockList::BuildStockStatement(QStringLiteral("m"), QString()));
    TfGoodsStockList form;
    showForm(form);
    auto *go = child<QPushButton>(form, "btnGO");
    auto *grid = child<DbGrid>(form, "dgList");
    const QString sumField = TfGoodsStockList::BranchFieldName(static_cast<int>(branches.size()));

    std::vector<double> floorMs;
    std::vector<double> wholeMs;
    Totals floorTotals;
    ModelSignals lastSignals;
    for (int round = 0; round < kWarmUps + kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        floorTotals = runFloor(branches, sql);
        const double f = msSince(timer);
        WholeRun whole = runWhole(env, go, grid->model());
        if (round >= kWarmUps) {
            floorMs.push_back(f);
            wholeMs.push_back(whole.ms);
        }
        lastSignals = whole.signalCounts;
    }

    // The table must hold what the rows said: every code once, the sums as the floor added them.
    const Totals table = reportTotals(form.memReport(), sumField);
    const qint64 goodsPerBranch = floorTotals.rows / static_cast<qint64>(branches.size());
    if (table.rows != goodsPerBranch || std::fabs(table.rounded - floorTotals.rounded) > 0.5)
        fail(QStringLiteral("%1: the table (%2 rows, sum %3) does not match the rows read (%4 per branch, sum %5)")
                 .arg(label)
                 .arg(table.rows)
                 .arg(table.rounded, 0, 'f', 0)
                 .arg(goodsPerBranch)
                 .arg(floorTotals.rounded, 0, 'f', 0));

    const double floor = median(floorMs);
    const double whole = median(wholeMs);
    const double ratio = whole / floor;
    std::printf("%-9s %8zu %12lld %10.1f %10.1f %7.3f  %-7s %s%s\n", qPrintable(label), branches.size(),
                static_cast<long long>(goodsPerBranch), floor, whole, ratio, ratio <= kRatioTarget ? "met" : "MISSED",
                qPrintable(lastSignals.text()), lastSignals.onlyOneReset() ? "" : "  (WRONG)");
    std::fflush(stdout);
    return 0;
}

// ---- merge and grid ------------------------------------------------------------------------

// Times the first paint of a widget: the paint event is delivered from inside the filter, so the
// time taken includes the painting itself.
class PaintProbe : public QObject
{
public:
    explicit PaintProbe(QWidget *widget) : widget_(widget) {}

    void arm(const QElapsedTimer *timer)
    {
        timer_ = timer;
        paintedMs_ = -1;
        widget_->installEventFilter(this);
    }
    double paintedMs() const { return paintedMs_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != widget_ || event->type() != QEvent::Paint || !timer_)
            return false;
        widget_->removeEventFilter(this);
        QCoreApplication::sendEvent(widget_, event);
        paintedMs_ = msSince(*timer_);
        timer_ = nullptr;
        return true;
    }

private:
    QWidget *widget_;
    const QElapsedTimer *timer_ = nullptr;
    double paintedMs_ = -1;
};

// Branches that are never connected: the settings only make the form's columns.
std::vector<BranchFile> unconnectedBranches(int count)
{
    std::vector<BranchFile> branches;
    for (int b = 0; b < count; ++b)
        branches.push_back({QString(), QStringLiteral("/nonexistent/branch%1.fdb").arg(b)});
    return branches;
}

// One branch's result rows as the driver would hand them over (CODE, NAME, STOCKQTY): every
// branch has the same codes in the same order, each text in its own allocation as a driver makes
// it (shared texts would let string compares stop at the pointer).
std::unique_ptr<MemTable> makeResult(int branch, int rowCount)
{
    auto result = std::make_unique<MemTable>();
    result->addField(QStringLiteral("CODE"), ftString, 20);
    result->addField(QStringLiteral("NAME"), ftString, 100);
    result->addField(QStringLiteral("STOCKQTY"), ftFloat);
    result->createDataSet();
    result->reserve(rowCount);
    Field *code = result->fieldByName(QStringLiteral("CODE"));
    Field *name = result->fieldByName(QStringLiteral("NAME"));
    Field *qty = result->fieldByName(QStringLiteral("STOCKQTY"));
    for (int i = 0; i < rowCount; ++i) {
        const int h = static_cast<int>((static_cast<qint64>(i) * 7919 + branch * 104729) % 100);
        double q;
        if (h < 10)
            q = 0; // about one in ten
        else if (h < 20)
            q = (h % 7) - 3 + 0.5; // halves, some negative
        else
            q = (h * 37 + i) % 400 - 20;
        result->append();
        code->setAsString(QString::number(100001 + i));
        name->setAsString(i % 2 ? QStringLiteral("재고 상품 %1").arg(i) : QStringLiteral("Goods item %1").arg(i));
        qty->setAsFloat(q);
        result->post();
    }
    return result;
}

struct MergeRun
{
    double mergeMs = 0;  // the merges with controls disabled
    double enableMs = 0; // EnableControls (the sort, if any, and the reset)
    double paintMs = 0;  // from EnableControls to the first painted grid
    int rows = 0;
    ModelSignals signalCounts;
};

// GO's steps around the merges, as the form and its grid helper take them.
MergeRun mergeOnce(MemTable &report, DbGrid *grid, PaintProbe &probe,
                   const std::vector<std::unique_ptr<MemTable>> &results, const QString &sumField)
{
    MergeRun run;
    report.emptyDataSet();
    QCoreApplication::processEvents();
    run.signalCounts.listen(grid->model());

    report.disableControls();
    grid->beginUpdate();
    grid->disableScroll();
    QElapsedTimer timer;
    timer.start();
    for (size_t b = 0; b < results.size(); ++b)
        TfGoodsStockList::MergeBranchResult(report, *results[b], TfGoodsStockList::BranchFieldName(static_cast<int>(b)),
                                            sumField);
    report.first();
    run.mergeMs = msSince(timer);

    QElapsedTimer sinceEnable;
    sinceEnable.start();
    probe.arm(&sinceEnable);
    grid->enableScroll();
    grid->endUpdate();
    report.enableControls();
    run.enableMs = msSince(sinceEnable);
    while (probe.paintedMs() < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (sinceEnable.elapsed() > 60000)
            fail(QStringLiteral("the grid did not paint within a minute"));
    }
    run.paintMs = probe.paintedMs();
    run.signalCounts.stop();
    run.rows = report.recordCount();
    return run;
}

int runMerge(int &argc, char **argv, int branchCount, int rowCount)
{
    if (branchCount < 1 || branchCount > TfGoodsStockList::kValueColumns - 1 || rowCount < 1)
        fail(QStringLiteral("merge needs 1..19 branches and at least one row"));
    Surroundings env(argc, argv, unconnectedBranches(branchCount));
    TfGoodsStockList form;
    showForm(form);
    auto *grid = child<DbGrid>(form, "dgList");
    MemTable &report = form.memReport();
    const QString sumField = TfGoodsStockList::BranchFieldName(branchCount);

    std::vector<std::unique_ptr<MemTable>> results;
    for (int b = 0; b < branchCount; ++b)
        results.push_back(makeResult(b, rowCount));
    const double totalRows = static_cast<double>(branchCount) * rowCount;

    PaintProbe probe(grid->viewport());
    QHeaderView *header = grid->horizontalHeader();
    const int nameColumn = grid->columnIndexOf(QStringLiteral("NAME"));
    auto clickNameTitle = [&] {
        const int x = header->sectionViewportPosition(nameColumn) + header->sectionSize(nameColumn) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
        QCoreApplication::processEvents();
    };

    // Per kind (0 without, 1 with a sort index): the runs after the warm-up.
    std::vector<double> rate[2], rateWithEnable[2], enableMs[2], paintMs[2];
    ModelSignals lastSignals[2];
    bool signalsRight = true;
    for (int round = 0; round < kWarmUps + kRounds; ++round) {
        for (const int sorted : {0, 1}) {
            if (sorted != (report.indexName().isEmpty() ? 0 : 1)) {
                // Sorting on: one title click. Off: the helper only toggles, so drop the index.
                if (sorted)
                    clickNameTitle();
                else
                    report.setIndexName(QString());
                if (sorted != (report.indexName().isEmpty() ? 0 : 1))
                    fail(QStringLiteral("the title click did not make a sort index current"));
            }
            const MergeRun run = mergeOnce(report, grid, probe, results, sumField);
            env.failOnBoxes(QStringLiteral("merge"));
            if (run.rows != rowCount)
                fail(QStringLiteral("merge gave %1 rows, not %2").arg(run.rows).arg(rowCount));
            signalsRight = signalsRight && run.signalCounts.onlyOneReset();
            lastSignals[sorted] = run.signalCounts;
            if (round < kWarmUps)
                continue;
            rate[sorted].push_back(totalRows / (run.mergeMs / 1000.0));
            rateWithEnable[sorted].push_back(totalRows / ((run.mergeMs + run.enableMs) / 1000.0));
            enableMs[sorted].push_back(run.enableMs);
            paintMs[sorted].push_back(run.paintMs);
        }
    }

    std::printf("%-20s %12s %16s %10s %10s  %-7s %s\n",
                qPrintable(QStringLiteral("merge %1 x %2").arg(branchCount).arg(rowCount)), "rows/s", "incl. enable",
                "enable ms", "paint ms", "target", "grid signals, DisableControls to first paint");
    const char *what[2] = {"no sort index", "sort index on NAME"};
    for (const int k : {0, 1}) {
        const double r = median(rate[k]);
        std::printf("%-20s %12.0f %16.0f %10.1f %10.1f  %-7s %s%s\n", what[k], r, median(rateWithEnable[k]),
                    median(enableMs[k]), median(paintMs[k]), r >= kMergeTarget ? "met" : "MISSED",
                    qPrintable(lastSignals[k].text()), lastSignals[k].onlyOneReset() ? "" : "  (WRONG)");
    }
    std::printf("rows/s: the merges with controls disabled; incl. enable: with EnableControls (sort and reset) too;\n"
                "paint ms: EnableControls to the first painted grid of %d rows. Medians of %d runs.\n",
                rowCount, kRounds);
    std::fflush(stdout);
    return signalsRight ? 0 : 1;
}

// ---- printing ------------------------------------------------------------------------------

// The merge command's table: the stock form's grid filled with `rows` goods of 19 branches.
void fillStockTable(TfGoodsStockList &form, int branchCount, int rowCount)
{
    MemTable &report = form.memReport();
    const QString sumField = TfGoodsStockList::BranchFieldName(branchCount);
    report.disableControls();
    for (int b = 0; b < branchCount; ++b) {
        const auto result = makeResult(b, rowCount);
        TfGoodsStockList::MergeBranchResult(report, *result, TfGoodsStockList::BranchFieldName(b), sumField);
    }
    report.first();
    report.enableControls();
    if (report.recordCount() != rowCount)
        fail(QStringLiteral("the table has %1 rows, not %2").arg(report.recordCount()).arg(rowCount));
}

// The print forms' defaults, every column of the model checked at its width, every row.
PrintOptions printOptions(const TCommPrintPreviewColumns &cols, const QString &title, int rows)
{
    PrintOptions options;
    options.MainTit = title;
    options.ProgName = title;
    options.stLine = 1;
    options.fiLine = rows;
    for (int i = 0; i < cols.ColCount(); ++i)
        options.Columns.push_back({cols.TitleOf(i), true, QString::number(cols.LengthOf(i)), i});
    return options;
}

// Page objects of a PDF file (the page tree's "/Pages" does not count).
int pdfPageCount(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(file));
    const QByteArray bytes = pdf.readAll();
    int pages = 0;
    const QByteArray key("/Type /Page");
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + key.size())) {
        if (at + key.size() < bytes.size() && bytes[at + key.size()] != 's')
            ++pages;
    }
    return pages;
}

// The texts of every page as the layout places them, ready to draw.
struct RawText
{
    QPointF pos;
    int font;
    QString text;
};

struct RawDocument
{
    std::vector<QFont> fonts;
    std::vector<std::vector<RawText>> pages;
};

RawDocument rawDocument(PageStore &store)
{
    RawDocument raw;
    QHash<QString, int> fontIndex;
    for (int p = 1; p <= store.TotalPages(); ++p) {
        std::vector<RawText> texts;
        for (const PageItem &item : store.recordPage(p)) {
            if (item.kind != PageItem::Text)
                continue;
            const QString key = item.family + QLatin1Char('/') + QString::number(item.pixelSize);
            auto found = fontIndex.constFind(key);
            if (found == fontIndex.constEnd()) {
                found = fontIndex.insert(key, static_cast<int>(raw.fonts.size()));
                raw.fonts.push_back(PageCanvas::fontFor(item.family, item.pixelSize));
            }
            texts.push_back({QPointF(item.p1), *found, item.text});
        }
        raw.pages.push_back(std::move(texts));
    }
    return raw;
}

// Raw: the texts drawn with a plain painter on a PDF writer, in page units as the page store's
// replay draws them.
double runRawPdf(const RawDocument &raw, const QString &file, int resolution)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(resolution);
    QPainter painter(&writer);
    painter.scale(resolution / 2540.0, resolution / 2540.0);
    painter.setPen(Qt::black);
    for (size_t p = 0; p < raw.pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        int font = -1;
        for (const RawText &t : raw.pages[p]) {
            if (t.font != font) {
                font = t.font;
                painter.setFont(raw.fonts[static_cast<size_t>(font)]);
            }
            painter.drawText(t.pos, t.text);
        }
    }
    painter.end();
    return msSince(timer);
}

// Whole: what printing the grid costs from the column model to the closed PDF file.
double runWholePdf(DbGrid *grid, MemTable &report, const QString &title, int rows, int *pages)
{
    QElapsedTimer timer;
    timer.start();
    TCommPrintPreviewColumns cols;
    cols.SetSkipFirstLine(false);
    cols.Initialize(grid, &report);
    const PrintOptions options = printOptions(cols, title, rows);
    PageStore store;
    TCommPrintLayout::PaintGrid(store, options, TCommPrintLayout::ScaleFactor(options.idxFontSize, 0), cols, grid,
                                QDateTime::currentDateTime());
    PrinterService::instance().print(store, 1, store.TotalPages());
    cols.Finalize(grid, &report);
    *pages = store.TotalPages();
    return msSince(timer);
}

// Preview: the preview form from its show to its first painted page.
double runPreview(TfGoodsStockList &form, DbGrid *grid, int rows)
{
    TCommPrintPreviewColumns cols;
    cols.SetSkipFirstLine(false);
    cols.Initialize(grid, &form.memReport());
    TfPrintPrev preview(&form);
    preview.Options = printOptions(cols, form.windowTitle(), rows);
    preview.ColsInfo = &cols;
    preview.dgList = grid;
    PaintProbe probe(preview.FilePreview()->viewport());
    QElapsedTimer timer;
    timer.start();
    probe.arm(&timer);
    preview.show();
    while (probe.paintedMs() < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (timer.elapsed() > 60000)
            fail(QStringLiteral("the preview did not paint within a minute"));
    }
    preview.close();
    cols.Finalize(grid, &form.memReport());
    return probe.paintedMs();
}

int runPrint(int &argc, char **argv, int rowCount)
{
    constexpr int branchCount = 19;
    if (rowCount < 1)
        fail(QStringLiteral("print needs at least one row"));
    Surroundings env(argc, argv, unconnectedBranches(branchCount));
    TfGoodsStockList form;
    showForm(form);
    auto *grid = child<DbGrid>(form, "dgList");
    fillStockTable(form, branchCount, rowCount);
    QTemporaryDir out;
    const QString wholeFile = out.filePath(QStringLiteral("whole.pdf"));
    const QString rawFile = out.filePath(QStringLiteral("raw.pdf"));
    env.dialogs().printerChoices << RecordingDialogService::PrinterChoice{QString(), wholeFile};
    if (!PrinterService::instance().setup(nullptr))
        fail(QStringLiteral("the printer set-up did not take the PDF file"));
    const int resolution = PrinterService::instance().printer().resolution();

    // The raw side's texts, laid out once before any clock runs.
    RawDocument raw;
    int rowsPerPage = 0;
    {
        TCommPrintPreviewColumns cols;
        cols.SetSkipFirstLine(false);
        cols.Initialize(grid, &form.memReport());
        const PrintOptions options = printOptions(cols, form.windowTitle(), rowCount);
        if (options.Columns.size() != 22)
            fail(QStringLiteral("the grid shows %1 printable columns, not 22").arg(options.Columns.size()));
        PageStore store;
        TCommPrintLayout::PaintGrid(store, options, 0.2975, cols, grid, QDateTime::currentDateTime());
        rowsPerPage = TCommPrintLayout(options, 0.2975, cols, grid, QDateTime(), store.PageSize()).Geometry().R;
        raw = rawDocument(store);
        cols.Finalize(grid, &form.memReport());
    }
    const int expectedPages = 1 + (rowCount - 1) / rowsPerPage;
    env.dialogs().entries.clear();

    std::vector<double> wholeMs, rawMs, previewMs;
    for (int round = 0; round < kWarmUps + kRounds; ++round) {
        int pages = 0;
        const double whole = runWholePdf(grid, form.memReport(), form.windowTitle(), rowCount, &pages);
        const double plain = runRawPdf(raw, rawFile, resolution);
        const double preview = runPreview(form, grid, rowCount);
        env.dialogs().entries.clear(); // the preview's warning that no default printer is set
        if (round == 0) {
            const int wholePages = pdfPageCount(wholeFile);
            const int rawPages = pdfPageCount(rawFile);
            if (pages != expectedPages || wholePages != expectedPages || rawPages != expectedPages)
                fail(QStringLiteral("pages: layout %1, whole PDF %2, raw PDF %3, expected %4")
                         .arg(pages)
                         .arg(wholePages)
                         .arg(rawPages)
                         .arg(expectedPages));
        }
        if (round < kWarmUps)
            continue;
        wholeMs.push_back(whole);
        rawMs.push_back(plain);
        previewMs.push_back(preview);
    }

    const double whole = median(wholeMs);
    const double plain = median(rawMs);
    const double preview = median(previewMs);
    const double ratio = plain / whole;
    const double share = preview / whole;
    std::printf("%-34s %10s %12s\n",
                qPrintable(QStringLiteral("print %1 rows, %2 pages").arg(rowCount).arg(expectedPages)), "ms", "rows/s");
    std::printf("%-34s %10.0f %12.0f\n", "whole: model, layout, PDF", whole, rowCount / (whole / 1000.0));
    std::printf("%-34s %10.0f %12.0f\n", "raw: QPainter on QPdfWriter", plain, rowCount / (plain / 1000.0));
    std::printf("speed whole / raw %.3f (target >= %.2f: %s)\n", ratio, kPrintRatioTarget,
                ratio >= kPrintRatioTarget ? "met" : "MISSED");
    std::printf("preview to first page %.1f ms, %.2f %% of whole (target <= %.0f %%: %s)\n", preview, 100 * share,
                100 * kPreviewShareTarget, share <= kPreviewShareTarget ? "met" : "MISSED");
    std::printf("Medians of %d runs; both PDFs have %d pages.\n", kRounds, expectedPages);
    std::fflush(stdout);
    return 0;
}

// ---- spreadsheet -------------------------------------------------------------------------

// The cells the table gives, in row order, for the raw loop: texts as UTF-8, numbers as doubles.
struct SheetCells
{
    std::vector<std::string> titles;
    std::vector<std::string> texts; // code and name of each row
    std::vector<double> numbers;    // the value columns of each row
    std::vector<char> present;      // per number: written (0: the cell stays empty)
    int textColumns = 2;
    int numberColumns = 0;
    qint64 cells = 0;
};

SheetCells prepareCells(MemTable &report, DbGrid *grid)
{
    SheetCells cells;
    std::vector<int> numberFields;
    for (const GridColumn &c : grid->columns()) {
        if (!c.visible)
            continue;
        cells.titles.push_back(c.title.toStdString());
        const Field *f = report.fieldByName(c.fieldName);
        if (f->dataType() == ftCurrency)
            numberFields.push_back(f->index());
    }
    cells.numberColumns = static_cast<int>(numberFields.size());
    const int code = report.fieldByName(QStringLiteral("CODE"))->index();
    const int name = report.fieldByName(QStringLiteral("NAME"))->index();
    for (int row = 0; row < report.recordCount(); ++row) {
        cells.texts.push_back(report.valueAt(row, code).toString().toStdString());
        cells.texts.push_back(report.valueAt(row, name).toString().toStdString());
        for (const int f : numberFields) {
            // "#,###.####" shows 0 as "": an empty cell, as is NULL. The merged values are whole.
            const QVariant &v = report.valueAt(row, f);
            const double number = v.isValid() ? v.toDouble() : 0;
            cells.numbers.push_back(number);
            cells.present.push_back(number != 0);
        }
    }
    cells.cells = static_cast<qint64>(cells.titles.size()) * (report.recordCount() + 1);
    return cells;
}

// The same cells straight through libxlsxwriter.
void writeRaw(const SheetCells &cells, const QString &path)
{
    QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook ? workbook_add_worksheet(workbook, "Sheet1") : nullptr;
    if (!sheet)
        fail(QStringLiteral("raw: cannot start %1").arg(path));
    lxw_format *text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    for (size_t c = 0; c < cells.titles.size(); ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), cells.titles[c].c_str(), text);
    const size_t rows = cells.texts.size() / 2;
    for (size_t r = 0; r < rows; ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        worksheet_write_string(sheet, row, 0, cells.texts[2 * r].c_str(), text);
        worksheet_write_string(sheet, row, 1, cells.texts[2 * r + 1].c_str(), text);
        const size_t first = r * static_cast<size_t>(cells.numberColumns);
        for (int c = 0; c < cells.numberColumns; ++c) {
            if (cells.present[first + c])
                worksheet_write_number(sheet, row, static_cast<lxw_col_t>(2 + c), cells.numbers[first + c], nullptr);
        }
    }
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        fail(QStringLiteral("raw: %1").arg(QString::fromUtf8(lxw_strerror(error))));
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read /proc/self/status"));
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    fail(QStringLiteral("no %1 in /proc/self/status").arg(QLatin1String(key)));
}

// Hands freed heap back to the system and resets the peak, so that the next peak counts only
// what a round newly needs (memory freed earlier would be reused without showing).
void resetPeak()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        fail(QStringLiteral("cannot reset the peak through /proc/self/clear_refs"));
}

QByteArray sheetXml(const QString &path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    if (!unzip.waitForFinished(120000) || unzip.exitCode() != 0)
        fail(QStringLiteral("cannot unzip %1").arg(path));
    return unzip.readAllStandardOutput();
}

int runExcel(int &argc, char **argv, int rowCount)
{
    const int branchCount = TfGoodsStockList::kValueColumns - 1;
    if (rowCount < 1)
        fail(QStringLiteral("excel needs at least one row"));
    Surroundings env(argc, argv, unconnectedBranches(branchCount));
    TfGoodsStockList form;
    showForm(form);
    auto *grid = child<DbGrid>(form, "dgList");
    MemTable &report = form.memReport();
    fillStockTable(form, branchCount, rowCount);
    QCoreApplication::processEvents();
    const SheetCells cells = prepareCells(report, grid);
    if (cells.titles.size() != 22)
        fail(QStringLiteral("excel: %1 shown columns, not 22").arg(cells.titles.size()));

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString wholePath = dir.filePath(QStringLiteral("whole.xlsx"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.xlsx"));
    std::vector<double> wholeMs;
    std::vector<double> rawMs;
    double bytesPerCell = 0;
    for (int round = 0; round < kWarmUps + kRounds; ++round) {
        resetPeak();
        const qint64 before = statusKb("VmRSS");
        QElapsedTimer timer;
        timer.start();
        const int written =
            TCommExcelWriter::QueryToFile(nullptr, grid, &report, wholePath, excelfileAny, 1, QString(), false, 0);
        const double whole = msSince(timer);
        const qint64 peak = statusKb("VmHWM");
        if (written != rowCount)
            fail(QStringLiteral("excel: QueryToFile wrote %1 rows, not %2").arg(written).arg(rowCount));
        env.failOnBoxes(QStringLiteral("excel"));

        timer.restart();
        writeRaw(cells, rawPath);
        const double raw = msSince(timer);
        if (round == 0 && sheetXml(wholePath) != sheetXml(rawPath))
            fail(QStringLiteral("excel: the two files hold different cells"));
        bytesPerCell = std::max(bytesPerCell, static_cast<double>(peak - before) * 1024.0 / cells.cells);
        if (round < kWarmUps)
            continue;
        wholeMs.push_back(whole);
        rawMs.push_back(raw);
    }

    const double whole = median(wholeMs);
    const double raw = median(rawMs);
    const double wholeRate = cells.cells / (whole / 1000.0);
    const double rawRate = cells.cells / (raw / 1000.0);
    const double ratio = wholeRate / rawRate;
    std::printf("%-24s %12s %10s %14s %14s %7s  %-7s %10s  %s\n", "spreadsheet", "cells", "whole ms", "whole cells/s",
                "raw cells/s", "ratio", "target", "bytes/cell", "target");
    std::printf("%-24s %12lld %10.1f %14.0f %14.0f %7.3f  %-7s %10.1f  %s\n",
                qPrintable(QStringLiteral("%1 x %2 + titles").arg(cells.titles.size()).arg(rowCount)),
                static_cast<long long>(cells.cells), whole, wholeRate, rawRate, ratio,
                ratio >= kExcelRateTarget ? "met" : "MISSED", bytesPerCell,
                bytesPerCell <= kExcelBytesTarget ? "met" : "MISSED");
    std::printf("whole: QueryToFile to a saved .xlsx (file closed); raw: libxlsxwriter alone, %.1f ms. Medians of %d "
                "rounds;\nbytes/cell: peak resident growth over a whole round, the largest. Targets: ratio >= "
                "%.1f, bytes/cell <= %.0f.\n",
                raw, kRounds, kExcelRateTarget, kExcelBytesTarget);
    std::fflush(stdout);
    return 0;
}

// The offscreen platform warns about window hints it cannot pass on; that line would only break
// up the table. Everything else goes to the default handler.
QtMessageHandler defaultHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    defaultHandler(type, context, message);
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: bench_stock roundtrip --header\n"
                 "       bench_stock roundtrip --label <mode> --host <DB IP> <branch.fdb>...\n"
                 "       bench_stock merge [--branches N] [--rows M]\n"
                 "       bench_stock print [--rows M]\n"
                 "       bench_stock excel [--rows M]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        usage();
    const QString command = QString::fromLocal8Bit(argv[1]);
    QString label = QStringLiteral("?");
    QString host;
    QStringList files;
    int branches = 19;
    int rows = 100000;
    bool header = false;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        auto value = [&]() -> QString {
            if (i + 1 >= argc)
                usage();
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (arg == QLatin1String("--header"))
            header = true;
        else if (arg == QLatin1String("--label"))
            label = value();
        else if (arg == QLatin1String("--host"))
            host = value();
        else if (arg == QLatin1String("--branches"))
            branches = value().toInt();
        else if (arg == QLatin1String("--rows"))
            rows = value().toInt();
        else if (arg.startsWith(QLatin1String("--")))
            usage();
        else
            files << arg;
    }
    defaultHandler = qInstallMessageHandler(quietHandler);
    // Qt's own arguments are none of ours: the application sees only the program name.
    int qtArgc = 1;
    if (command == QLatin1String("roundtrip")) {
        if (header) {
            printRoundtripHeader();
            return 0;
        }
        return runRoundtrip(qtArgc, argv, label, host, files);
    }
    if (command == QLatin1String("merge"))
        return runMerge(qtArgc, argv, branches, rows);
    if (command == QLatin1String("print"))
        return runPrint(qtArgc, argv, rows);
    if (command == QLatin1String("excel"))
        return runExcel(qtArgc, argv, rows);
    usage();
}
