#include "app/uConfig.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/TestBranchIni.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestPlacedFile.h"
#include "tests/support/TestSockets.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <unistd.h>

// The program ends in order on SIGTERM, SIGINT and SIGHUP, also once the Firebird client (which
// puts handlers of its own in place on attach) has served a GO. The program runs as a separate
// process, its own main() with a driver that presses F10 in the stock form (DrivenViewer), on
// the offscreen platform with embedded branch databases.
class TestEndOnSignal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsInOrder_data();
    void endsInOrder();
    void refusesFifoSettings_data();
    void refusesFifoSettings();
    void absurdBranchCount_data();
    void absurdBranchCount();

private:
    QTemporaryDir built_;
};

namespace {

// When the signal is sent.
enum Moment {
    AfterGo,         // the GO is over, the program waits for its user
    BoxUp,           // the first branch failed and its error box is up
    DuringStatement, // the first branch's stock statement runs
    DuringConnect    // the first branch's server accepts the connect and never answers
};

// A branch whose stock statement takes seconds: its one stock row is a view over a count of a
// cross join of catalogue tables. The goods "900001" has 5 in stock.
const QString kSlowBranch = QStringLiteral(
    "CREATE TABLE M_GOODS (COMPCODE VARCHAR(6), GOODSCODE VARCHAR(20), GOODSNO VARCHAR(20), BARCODE VARCHAR(20),"
    " GOODSNAME VARCHAR(100), YNUSE SMALLINT, YNSTOCK SMALLINT);\n"
    "INSERT INTO M_GOODS VALUES ('000000', 'G1', '900001', '8809000010', 'Slow goods', 1, 1);\n"
    "CREATE VIEW D_SUMGOODS (COMPCODE, SUMDATE, CHITKIND, GOODSCODE, DIFFQTY, YNUSE) AS"
    " SELECT '000000', '99999999', 1, 'G1', IIF(W.N > 0, 5, 0), 1"
    " FROM (SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$TYPES C) AS W (N);\n"
    "COMMIT;\n");

// The settings file with the given branches (code, host, database file), all in use.
bool writeBranches(const QString &home, const QList<TestBranch> &branches)
{
    QList<TestBranch> list;
    for (const TestBranch &branch : branches)
        list.append({branch.code, branch.code, branch.dbip, branch.file});
    return QDir().mkpath(home + "/INI") && writeBranchIni(home + "/INI/BranchViewer.Ini", QStringLiteral("m"), list);
}

// The log folder of the program in `home` made unwritable for its whole run: a small tmpfs
// mounted there and filled to the last page (mounting needs root), else folders in the places of
// today's and tomorrow's log files.
class UnwritableLog
{
public:
    explicit UnwritableLog(const QString &home) : tmpfs_(home + "/LOG", 64)
    {
        if (tmpfs_.mounted()) {
            tmpfs_.fillUpTo(1);
            return;
        }
        const QDate today = QDate::currentDate();
        for (const QDate &day : {today, today.addDays(1)})
            QDir(tmpfs_.path())
                .mkdir(QStringLiteral("DrivenViewer_%1.log").arg(day.toString(QStringLiteral("yyyyMMdd"))));
    }

    bool mounted() const { return tmpfs_.mounted(); }
    QString unmount() { return tmpfs_.unmount(); }

private:
    ScopedTmpfs tmpfs_;
};

// Everything the program logged (today, and yesterday around midnight).
QString logText(const QString &home)
{
    QString text;
    const QDir logs(home + "/LOG");
    for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Starts the program in the run mode "STOCK" on the settings and logs under `home`, with the
// connect bound `connectTimeoutMs` when one is given.
void startViewer(QProcess &program, const QString &home, const QString &connectTimeoutMs = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("BRANCHVIEWER_HOME", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (!connectTimeoutMs.isEmpty())
        environment.insert("COMM_DB_CONNECTTIMEOUT", connectTimeoutMs);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KV_DRIVEN_VIEWER), {"-t", "STOCK"});
}

// The resident memory of a process in KiB; -1 when it cannot be read.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Collects the program's output until `done` holds; false when the program ends first or a
// minute passes.
bool waitUntil(QProcess &process, QByteArray &output, const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(60000);
    for (;;) {
        output += process.readAllStandardOutput();
        if (done())
            return true;
        if (process.state() != QProcess::Running || deadline.hasExpired())
            return false;
        process.waitForReadyRead(20);
    }
}

// Kills a program that did not do what the test waited for; its output, for the failure message.
QByteArray killed(QProcess &program, const QByteArray &output)
{
    program.kill();
    program.waitForFinished();
    return output + program.readAllStandardError();
}

// Sends SIGTERM and waits up to 5 s for the program to end with 128 + SIGTERM; empty when it
// did, else what went wrong.
QByteArray endOnSigterm(QProcess &program, const QByteArray &output)
{
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (!program.waitForFinished(5000))
        return "still running 5 s after the signal\n" + killed(program, output);
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 128 + SIGTERM)
        return "ended with status " + QByteArray::number(program.exitCode()) + "\n" + output;
    return {};
}

} // namespace

void TestEndOnSignal::initTestCase()
{
    QVERIFY(built_.isValid());
    QProcess build;
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(QStringLiteral("bash"),
                {fixturePath(QStringLiteral("branch/build-db.sh")), built_.filePath("seoul.fdb"),
                 fixturePath(QStringLiteral("branch/seoul.sql"))});
    QVERIFY(build.waitForFinished(120000));
    QVERIFY2(build.exitStatus() == QProcess::NormalExit && build.exitCode() == 0, build.readAll().constData());
    QString error;
    QVERIFY2(TestDatabase::createFile(built_.filePath("slow.fdb"), QString(), &error), qPrintable(error));
    QVERIFY2(TestDatabase::runScript(built_.filePath("slow.fdb"), kSlowBranch, &error), qPrintable(error));
}

void TestEndOnSignal::endsInOrder_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("moment");
    QTest::addColumn<bool>("logFull");
    QTest::newRow("SIGTERM after a GO") << SIGTERM << "SIGTERM" << int(AfterGo) << false;
    QTest::newRow("SIGINT after a GO") << SIGINT << "SIGINT" << int(AfterGo) << false;
    QTest::newRow("SIGHUP after a GO") << SIGHUP << "SIGHUP" << int(AfterGo) << false;
    // The box closes and the next branch is not tried.
    QTest::newRow("SIGTERM with an error box up") << SIGTERM << "SIGTERM" << int(BoxUp) << false;
    // The statement completes with its row (the client was not shut down under it), then the GO
    // stops before the next branch.
    QTest::newRow("SIGINT during a statement") << SIGINT << "SIGINT" << int(DuringStatement) << false;
    // Neither the wait for the silent server nor the further tries hold the program up.
    QTest::newRow("SIGINT while a connect waits") << SIGINT << "SIGINT" << int(DuringConnect) << false;
    QTest::newRow("SIGTERM while a connect waits") << SIGTERM << "SIGTERM" << int(DuringConnect) << false;
    QTest::newRow("SIGHUP while a connect waits") << SIGHUP << "SIGHUP" << int(DuringConnect) << false;
    // No line reaches the log, the last ones included: each goes to stderr with its cause, and
    // the program still ends in order with 128 + the signal.
    QTest::newRow("SIGTERM with the log unwritable") << SIGTERM << "SIGTERM" << int(AfterGo) << true;
}

void TestEndOnSignal::endsInOrder()
{
    QFETCH(int, signal);
    QFETCH(QString, name);
    QFETCH(int, moment);
    QFETCH(bool, logFull);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    std::unique_ptr<UnwritableLog> unwritable;
    if (logFull)
        unwritable = std::make_unique<UnwritableLog>(home.path());
    const QString seoul = home.filePath("seoul.fdb");
    QVERIFY(QFile::copy(built_.filePath("seoul.fdb"), seoul));
    const QString first = moment == BoxUp ? home.filePath("missing.fdb") : home.filePath("slow.fdb");
    if (moment == DuringStatement)
        QVERIFY(QFile::copy(built_.filePath("slow.fdb"), first));
    SilentListener silent;
    QVERIFY(silent.port() > 0);
    const QString firstHost = moment == DuringConnect ? QStringLiteral("127.0.0.1/%1").arg(silent.port()) : QString();
    QList<TestBranch> branches{{"S01", "S01", QString(), seoul}};
    if (moment != AfterGo)
        branches.prepend({"X01", "X01", firstHost, first});
    QVERIFY(writeBranches(home.path(), branches));
    const QString seoulTitle = QStringLiteral("TDMT[/%1]").arg(seoul);
    const QString firstTitle = QStringLiteral("TDMT[%1/%2]").arg(firstHost, first);

    QProcess program;
    // A connect bound far beyond the time allowed for ending: only the signal can end the wait.
    startViewer(program, home.path(), moment == DuringConnect ? "30000" : "");
    QVERIFY(program.waitForStarted());
    QByteArray output;
    QString errors;
    // What the program logged: with the log unwritable, the lines it told stderr instead.
    const auto logged = [&] {
        errors += QString::fromLocal8Bit(program.readAllStandardError());
        return logFull ? errors : logText(home.path());
    };
    // What the program said, for a failure; it is stopped first.
    const auto stopped = [&] {
        program.kill();
        program.waitForFinished();
        return QByteArray(output + errors.toLocal8Bit() + program.readAllStandardError());
    };
    const bool ready = waitUntil(program, output, [&] {
        switch (moment) {
        case AfterGo:
            return output.contains("GO returned");
        case BoxUp:
            return output.contains("box up");
        case DuringConnect:
            return logged().contains(firstTitle + " Try Connect(0).");
        default:
            return logged().contains(firstTitle + " Success Connect(0).");
        }
    });
    if (!ready)
        QFAIL(stopped().constData());
    // The GO went through the Firebird client.
    QVERIFY(logged().contains(moment == AfterGo ? seoulTitle + " Success Connect(0)." : firstTitle));

    // Still running (a pid of 0 would signal the whole process group).
    const qint64 pid = program.processId();
    QVERIFY(pid > 0 && program.state() == QProcess::Running);
    if (moment == DuringConnect) {
        // Well inside the first try's wait for an answer.
        QTest::qWait(1000);
        QVERIFY(!logged().contains(firstTitle + " Fail Connect(0)"));
    }
    ::kill(static_cast<pid_t>(pid), signal);
    if (moment == DuringStatement) {
        if (!waitUntil(program, output, [&] { return output.contains("GO returned"); }))
            QFAIL(stopped().constData());
        // The slow branch's one row: its statement was not cut short.
        QCOMPARE(output.mid(output.indexOf("GO returned")), QByteArray("GO returned 1\n"));
    }
    if (!program.waitForFinished(5000))
        QFAIL(QByteArray("still running 5 s after the signal or the statement\n" + stopped()).constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + signal);
    if (moment == DuringConnect) {
        // The wait ended on the signal, not on the bound, and no try followed.
        const QString cut("Unable to complete network request to host \"127.0.0.1\". The program is ending.");
        QVERIFY(logged().contains(firstTitle + " Fail Connect(0), Error:[-902]" + cut));
        QVERIFY2(!logged().contains(firstTitle + " Try Connect(1)."), "a try started after the signal");
    }

    const QString log = logged();
    const QString ending =
        (logFull ? QStringLiteral("\nINFO|Ending on %1.\n") : QStringLiteral("|INFO|Ending on %1.\r\n")).arg(name);
    QCOMPARE(log.count(ending), 1);
    // The data module disconnects after the line, while the logger still runs.
    QVERIFY(log.mid(log.indexOf(ending)).contains(logFull ? " Success Disconnect.\n" : " Success Disconnect.\r\n"));
    if (moment != AfterGo)
        QVERIFY2(!log.contains(seoulTitle + " Try Connect"), "the GO went on with the next branch");
    if (logFull) {
        const QString cause = unwritable->mounted() ? QStringLiteral("No space left on device")
                                                    : QStringLiteral("is not a regular file.");
        QVERIFY2(errors.contains(cause), qPrintable(errors));
        QCOMPARE(unwritable->unmount(), QString());
    }
}

void TestEndOnSignal::refusesFifoSettings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("starts");
    // Read when the stock form shows: one box names the file, and the program waits for its user.
    QTest::newRow("BranchViewer.Ini") << "BranchViewer.Ini" << true;
    // Read at start-up for the cipher's keys: the program does not start, and says why in its log.
    QTest::newRow("Secrets.ini") << "Secrets.ini" << false;
}

// A FIFO made in place of a settings file held the program in open() for good, and SIGTERM did
// not end it (the call is restarted after the handler). Now the program starts or fails at once
// with an error naming the file, and a started one ends on SIGTERM.
void TestEndOnSignal::refusesFifoSettings()
{
    QFETCH(QString, file);
    QFETCH(bool, starts);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.filePath("INI")));
    const QString path = home.filePath("INI/" + file);
    const PlacedFile fifo(PlacedKind::Fifo, path);
    QVERIFY(fifo.ok());
    const QString refusal = QStringLiteral("\"%1\" is not a regular file.").arg(path);

    QProcess program;
    startViewer(program, home.path());
    QVERIFY(program.waitForStarted());
    QByteArray output;
    if (!starts) {
        if (!program.waitForFinished(30000))
            QFAIL(QByteArray("still running 30 s after its start\n" + killed(program, output)).constData());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(logText(home.path()).contains("|ERROR|Cannot read the secret settings: " + refusal),
                 qPrintable(logText(home.path())));
        return;
    }
    const QByteArray box = "box up: TCommIniSection.Read(): Cannot create ini file \"" + path.toLocal8Bit()
        + "\".\r\nSystem message: " + refusal.toLocal8Bit();
    if (!waitUntil(program, output, [&] { return output.contains(box); }))
        QFAIL(killed(program, output).constData());
    const QByteArray ended = endOnSigterm(program, output);
    QVERIFY2(ended.isEmpty(), ended.constData());
    QCOMPARE(output.count("box up"), 1);
}

void TestEndOnSignal::absurdBranchCount_data()
{
    QTest::addColumn<qint64>("count");
    QTest::newRow("the limit + 1") << qint64(TIniFile::kMaxBranchCount + 1);
    QTest::newRow("2147483647") << qint64(2147483647);
}

// A settings file whose branch count no chain reaches: one clear error at once, memory that
// stays where it is, the file as it was, and SIGTERM still ends the program.
void TestEndOnSignal::absurdBranchCount()
{
    QFETCH(qint64, count);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString ini = home.filePath("INI/BranchViewer.Ini");
    const QByteArray settings = "[PREFER]\r\nGOODSCODE=m\r\nBRANCHCOUNT=" + QByteArray::number(count) + "\r\n";
    writeBytes(ini, settings);

    QProcess program;
    startViewer(program, home.path());
    QVERIFY(program.waitForStarted());
    QByteArray output;
    if (!waitUntil(program, output, [&] { return output.contains("box up"); }))
        QFAIL(killed(program, output).constData());
    const QByteArray box = QStringLiteral("box up: TIniFile.Read(): BRANCHCOUNT in \"%1\" is %2, above the limit of "
                                          "1000 branches.\n")
                               .arg(QDir(home.path()).absolutePath() + "/INI/BranchViewer.Ini")
                               .arg(count)
                               .toLocal8Bit();
    QCOMPARE(output, box);

    const qint64 pid = program.processId();
    QVERIFY(pid > 0 && program.state() == QProcess::Running);
    const qint64 atBox = residentKiB(pid);
    QVERIFY(atBox > 0);
    QTest::qWait(1000);
    const qint64 later = residentKiB(pid);
    QVERIFY2(later - atBox < 32 * 1024, qPrintable(QStringLiteral("%1 KiB, then %2 KiB").arg(atBox).arg(later)));

    const QByteArray ended = endOnSigterm(program, output);
    QVERIFY2(ended.isEmpty(), ended.constData());
    QVERIFY(logText(home.path()).contains(QStringLiteral("|INFO|Ending on SIGTERM.\r\n")));
    QCOMPARE(readBytes(ini), settings);
}

QTEST_GUILESS_MAIN(TestEndOnSignal)
#include "tst_endonsignal.moc"
