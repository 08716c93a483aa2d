#include "app/uConfig.h"
#include "tests/support/TestBranchIni.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSockets.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>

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

// Starts the program in the run mode "STOCK" on the settings and logs under `home`.
void startViewer(QProcess &program, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("BRANCHVIEWER_HOME", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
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
    QTest::newRow("SIGTERM after a GO") << SIGTERM << "SIGTERM" << int(AfterGo);
    QTest::newRow("SIGINT after a GO") << SIGINT << "SIGINT" << int(AfterGo);
    QTest::newRow("SIGHUP after a GO") << SIGHUP << "SIGHUP" << int(AfterGo);
    // The box closes and the next branch is not tried.
    QTest::newRow("SIGTERM with an error box up") << SIGTERM << "SIGTERM" << int(BoxUp);
    // The statement completes with its row (the client was not shut down under it), then the GO
    // stops before the next branch.
    QTest::newRow("SIGINT during a statement") << SIGINT << "SIGINT" << int(DuringStatement);
    // Neither the wait for the silent server nor the further tries hold the program up.
    QTest::newRow("SIGINT while a connect waits") << SIGINT << "SIGINT" << int(DuringConnect);
    QTest::newRow("SIGTERM while a connect waits") << SIGTERM << "SIGTERM" << int(DuringConnect);
    QTest::newRow("SIGHUP while a connect waits") << SIGHUP << "SIGHUP" << int(DuringConnect);
}

void TestEndOnSignal::endsInOrder()
{
    QFETCH(int, signal);
    QFETCH(QString, name);
    QFETCH(int, moment);
    QTemporaryDir home;
    QVERIFY(home.isValid());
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
    startViewer(program, home.path());
    QVERIFY(program.waitForStarted());
    QByteArray output;
    // What the program said, for a failure; it is stopped first.
    const auto stopped = [&] {
        program.kill();
        program.waitForFinished();
        return QByteArray(output + program.readAllStandardError());
    };
    const bool ready = waitUntil(program, output, [&] {
        switch (moment) {
        case AfterGo:
            return output.contains("GO returned");
        case BoxUp:
            return output.contains("box up");
        case DuringConnect:
            return logText(home.path()).contains(firstTitle + " Try Connect(0).");
        default:
            return logText(home.path()).contains(firstTitle + " Success Connect(0).");
        }
    });
    if (!ready)
        QFAIL(stopped().constData());
    // The GO went through the Firebird client.
    QVERIFY(logText(home.path()).contains(moment == AfterGo ? seoulTitle + " Success Connect(0)." : firstTitle));

    // Still running (a pid of 0 would signal the whole process group).
    const qint64 pid = program.processId();
    QVERIFY(pid > 0 && program.state() == QProcess::Running);
    if (moment == DuringConnect) {
        // Well inside the first try's wait for an answer (5 s by default).
        QTest::qWait(1000);
        QVERIFY(!logText(home.path()).contains(firstTitle + " Fail Connect(0)"));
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
    if (moment == DuringConnect)
        QVERIFY2(!logText(home.path()).contains(firstTitle + " Try Connect(1)."), "a try started after the signal");

    const QString log = logText(home.path());
    const QString ending = QStringLiteral("|INFO|Ending on %1.\r\n").arg(name);
    QCOMPARE(log.count(ending), 1);
    // The data module disconnects after the line, while the logger still runs.
    QVERIFY(log.mid(log.indexOf(ending)).contains(" Success Disconnect.\r\n"));
    if (moment != AfterGo)
        QVERIFY2(!log.contains(seoulTitle + " Try Connect"), "the GO went on with the next branch");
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
    QVERIFY(QDir().mkpath(home.filePath("INI")));
    const QString ini = home.filePath("INI/BranchViewer.Ini");
    const QByteArray settings = "[PREFER]\r\nGOODSCODE=m\r\nBRANCHCOUNT=" + QByteArray::number(count) + "\r\n";
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(settings), settings.size());
    }

    QProcess program;
    startViewer(program, home.path());
    QVERIFY(program.waitForStarted());
    QByteArray output;
    const auto stopped = [&] {
        program.kill();
        program.waitForFinished();
        return QByteArray(output + program.readAllStandardError());
    };
    if (!waitUntil(program, output, [&] { return output.contains("box up"); }))
        QFAIL(stopped().constData());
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

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (!program.waitForFinished(5000))
        QFAIL(QByteArray("still running 5 s after the signal\n" + stopped()).constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + SIGTERM);
    QVERIFY(logText(home.path()).contains(QStringLiteral("|INFO|Ending on SIGTERM.\r\n")));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), settings);
}

QTEST_GUILESS_MAIN(TestEndOnSignal)
#include "tst_endonsignal.moc"
