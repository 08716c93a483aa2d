// The data module against real Firebird: embedded database files, and the private server of the
// ctest fixture "FirebirdServer", which this test kills and restarts (it holds the fixture's
// RESOURCE_LOCK), plus loopback listeners that never accept or never answer for the connect
// bound.

#include "app/uDMTemp.h"
#include "platform/core/SecretSettings.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSockets.h"

#include <QElapsedTimer>
#include <QTest>

// Each slot gets a fresh TestEnvironment from init. A slot that uses the private server records
// the server's password so that cleanup can check the day's log never holds it.
class TestDMBaseFirebird : public QObject
{
    Q_OBJECT

private slots:
    // The new environment is made before SecretSettings is reloaded. Then waits_ and
    // serverPassword_ are emptied, so no slot sees the waits or the password of the slot before
    // it.
    void init();
    void cleanup();

    void embeddedStatementsAndTransactions();
    void serverKilledAndRestarted();
    void serverLeftDown();
    void wrongPassword();
    void connectTimeBound();
    void lostLinkWithPendingChanges();
    void silentBranchThenEmbedded();

private:
    // Parses the whole of today's log on each call. Slots take log().size() before an event and
    // read mid(from) to see only the lines written after it.
    QList<LogEntry> log() const { return parseLog(QString::fromUtf8(env_->readTodayLog())); }
    // A TDMT on the private server with a database file of its own.
    bool prepareRemote(TDMT &dm, TestDatabase &files);

    std::unique_ptr<TestEnvironment> env_;
    // Holds each delay, in milliseconds, that the module asked its wait function for. Slots
    // compare it to count the pauses a failed connect took, for example {500} for one pause.
    QList<int> waits_;
    QString serverPassword_;
};

void TestDMBaseFirebird::init()
{
    env_ = std::make_unique<TestEnvironment>();
    SecretSettings::reload();
    waits_.clear();
    serverPassword_.clear();
}

void TestDMBaseFirebird::cleanup()
{
    // The log check runs only when prepareRemote has set serverPassword_. The embedded and
    // listener-only slots leave it empty and skip the check.
    if (env_ && !serverPassword_.isEmpty())
        QVERIFY2(!env_->readTodayLog().contains(serverPassword_.toUtf8()), "the password reached the log");
    env_.reset();
}

// Returns false after a qWarning when the server fixture is not valid or the file can't be
// created. The caller's QVERIFY then fails with the reason already printed.
bool TestDMBaseFirebird::prepareRemote(TDMT &dm, TestDatabase &files)
{
    const TestServer server = TestServers::firebird();
    if (!server.valid) {
        qWarning("%s", qPrintable(server.error));
        return false;
    }
    const QString path = files.create(QStringLiteral("remote.fdb"));
    if (path.isEmpty()) {
        qWarning("%s", qPrintable(files.lastError()));
        return false;
    }
    // Stored before the module gets the password, so cleanup scans the log for it even when a
    // later step of the slot fails.
    serverPassword_ = server.password;
    // The lambda only records the requested delay and does not sleep, so retry pauses cost no time
    // and can be compared through waits_.
    dm.SetWaitFunction([this](int ms) { waits_ << ms; });
    dm.SetDBUserID(server.user);
    dm.SetDBPassword(server.password);
    dm.SetDatabase(path, server.host, server.port, QStringLiteral("UTF8"));
    return true;
}

void TestDMBaseFirebird::embeddedStatementsAndTransactions()
{
    TestDatabase files;
    const QString path = files.create(QStringLiteral("local.fdb"));
    QVERIFY2(!path.isEmpty(), qPrintable(files.lastError()));

    TDMT dm;
    dm.SetWaitFunction([this](int ms) { waits_ << ms; });
    // An empty host and port 0 point the module at the file directly, with no server in between.
    dm.SetDatabase(path, QString(), 0, QStringLiteral("UTF8"));
    SqlQuery q;

    // RunSQL connects by itself; the statements go through the Firebird fix-up.
    dm.RunSQL(q, QStringLiteral("  create table T (A integer, S varchar(20));;"));
    QVERIFY(dm.Connected());
    // The ';;' inside the string literal must survive the statement fix-up, since the select below
    // reads 'a;;b' back unchanged.
    dm.RunSQL(q, QStringLiteral("insert into T values (1, 'a;;b');"));
    dm.RunSQL(q, QStringLiteral("select S from T where S LIKE '%;;%' ; "));
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("S"))->asString(), QStringLiteral("a;;b"));
    QVERIFY(dm.Ping(q));

    // Explicit transactions: a rollback undoes, a commit keeps.
    dm.StartTransaction();
    dm.RunSQL(q, QStringLiteral("insert into T values (2, 'x')"));
    // One DML statement inside the transaction makes the count 1, and the rollback brings it back
    // to 0.
    QCOMPARE(dm.DMLSqlCount(), 1);
    QVERIFY(dm.Rollback());
    QCOMPARE(dm.DMLSqlCount(), 0);
    // StartTransaction is called twice in a row, yet a single CommitAll leaves no transaction
    // open, as InTransaction then shows.
    dm.StartTransaction();
    dm.StartTransaction();
    dm.RunSQL(q, QStringLiteral("insert into T values (3, 'y')"));
    QVERIFY(dm.CommitAll());
    QVERIFY(!dm.InTransaction());
    dm.RunSQL(q, QStringLiteral("select count(*) from T"));
    // Rows 1 and 3 remain because row 2 was rolled back, so the count is 2.
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, 0, -1), 2);

    // A statement error is raised with its code and logged; nothing reconnects.
    const auto e = raisedBy([&] { dm.RunSQL(q, QStringLiteral("select * from NO_SUCH")); });
    QVERIFY(e);
    QVERIFY2(e->message().startsWith(QStringLiteral("TDMT.RunSQL(0): EZSQLException:")), qPrintable(e->message()));
    // Exactly one failure line is expected. Together with the absent reconnect line and the empty
    // waits, it shows a statement error is not treated as a lost link.
    QVERIFY(logTexts(log()).filter(QStringLiteral("EZSQLException: TDMT Fail RunSQL(0), Error:[-204]")).size() == 1);
    QVERIFY(!logTexts(log()).contains(QStringLiteral("TDMT.Reconnect(1) by Error.")));
    QVERIFY(waits_.isEmpty());

    dm.Disconnect();
    QVERIFY(!dm.Connected());
}

void TestDMBaseFirebird::serverKilledAndRestarted()
{
    TestDatabase files;
    TDMT dm;
    QVERIFY(prepareRemote(dm, files));
    SqlQuery q;
    dm.Connect();
    dm.RunSQL(q, QStringLiteral("create table T (A integer)"));
    dm.RunSQL(q, QStringLiteral("insert into T values (7)"));

    // The guard is created before the kill, so the fixture's server is brought back when the slot
    // ends, even when a QVERIFY below returns early.
    TestServers::RestartFirebirdOnExit guard;
    QString error;
    QVERIFY2(TestServers::killFirebird(&error), qPrintable(error));
    QVERIFY2(TestServers::restartFirebird(&error), qPrintable(error));
    // Log lines written before the restart are cut off here, so the counts below cover only the
    // recovery.
    const int from = log().size();

    // The stale link fails with -902; the module reconnects and runs the statement again.
    dm.RunSQL(q, QStringLiteral("select A from T"));
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, 0, -1), 7);
    const QStringList texts = logTexts(log().mid(from));
    QVERIFY2(texts.filter(QStringLiteral("EZSQLException: TDMT Fail RunSQL(0), Error:[-902]")).size() == 1,
             qPrintable(texts.join(u'\n')));
    QVERIFY(texts.contains(QStringLiteral("TDMT.Reconnect(1) by Error.")));
    QVERIFY(texts.contains(QStringLiteral("TDMT Success Disconnect.")));
    // The new link's successful Connect is the last line logged, so nothing failed after the
    // statement was run again.
    QCOMPARE(texts.last(), QStringLiteral("TDMT Success Connect(0)."));
    // The reconnect after the stale link asks for no pause from the wait function.
    QVERIFY(waits_.isEmpty());
}

void TestDMBaseFirebird::serverLeftDown()
{
    TestDatabase files;
    TDMT dm;
    QVERIFY(prepareRemote(dm, files));
    // With a retry count of 0, the one failed reconnect ends the attempt at once.
    dm.SetConnectRetryCount(0);
    SqlQuery q;
    dm.Connect();

    TestServers::RestartFirebirdOnExit guard;
    QString error;
    QVERIFY2(TestServers::killFirebird(&error), qPrintable(error));

    const QString sql = QStringLiteral("select 1 from rdb$database");
    const auto e = raisedBy([&] { dm.RunSQL(q, sql); });
    QVERIFY(e);
    // The raised message names the reconnect step and ends with the statement text, so the caller
    // sees which SQL was lost.
    QCOMPARE(e->message(),
             QStringLiteral("TDMT.RunSQL(1):Reconnect: TDMT.Connect(): Connect to database.\r\n\r\n- SQL:") + sql);
    // Usually -902 (refused). The fixture's port lies in the ephemeral range, so now and then
    // the client's socket connects to itself and the link fails as -923 instead.
    const QStringList texts = logTexts(log());
    const QStringList fails = texts.filter(QStringLiteral("TDMT Fail Connect(0), Error:["));
    QVERIFY2(fails.size() == 1
                 && (fails[0].contains(QLatin1String("[-902]")) || fails[0].contains(QLatin1String("[-923]"))),
             qPrintable(texts.join(u'\n')));
    // Even with no retries, one 500 ms pause is requested.
    QCOMPARE(waits_, QList<int>{500});
    QVERIFY(!dm.Connected());
}

void TestDMBaseFirebird::wrongPassword()
{
    TestDatabase files;
    TDMT dm;
    QVERIFY(prepareRemote(dm, files));
    dm.SetConnectRetryCount(0);
    // This first connect uses the right password and proves the server is up, so the later failure
    // comes from the password alone.
    dm.Connect(); // the server answers the right password
    dm.Disconnect();
    const QString wrong = serverPassword_ + QStringLiteral("-wrong");
    dm.SetDBPassword(wrong);
    dm.SetViewDBFilenameOnError(true);
    // SetDatabase is called with no arguments after the setters, as the silent-branch slot also
    // does.
    dm.SetDatabase();

    const auto e = raisedBy([&] { dm.Connect(); });
    QVERIFY(e);
    // With SetViewDBFilenameOnError on, the message carries a bracketed part before ".Connect()".
    // Only the message's end is compared here.
    QVERIFY(e->message().endsWith(QStringLiteral("].Connect(): Connect to database.")));
    QCOMPARE(logTexts(log()).filter(QStringLiteral(" Fail Connect(0), Error:[-902]")).size(), 1);
    // Neither the right password nor the wrong one may appear in the message or in the log.
    QVERIFY(!e->message().contains(serverPassword_));
    QVERIFY(!env_->readTodayLog().contains(wrong.toUtf8()));
}

void TestDMBaseFirebird::connectTimeBound()
{
    BlackHole hole;
    QVERIFY(hole.port() > 0);
    TestDatabase files;
    TDMT dm;
    dm.SetWaitFunction([this](int ms) { waits_ << ms; });
    dm.SetConnectRetryCount(0);
    // The connect is bounded at 1000 ms with no retries. The 5000 ms check below leaves room above
    // that bound.
    dm.SetConnectTimeout(1000);
    dm.SetDatabase(QStringLiteral("/nowhere/x.fdb"), QStringLiteral("127.0.0.1"), hole.port(), QStringLiteral("UTF8"));

    QElapsedTimer timer;
    timer.start();
    const auto e = raisedBy([&] { dm.Connect(); });
    QVERIFY(e);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    const QStringList fails = logTexts(log()).filter(QStringLiteral("TDMT Fail Connect("));
    // A listener that never accepts gives exactly one failure line. It carries the ordinary -902
    // network error, with no error of its own for the timeout.
    QCOMPARE(fails,
             QStringList{QStringLiteral("TDMT Fail Connect(0), Error:[-902]Unable to complete network request to "
                                        "host \"127.0.0.1\"..")});
    QCOMPARE(waits_, QList<int>{500});
}

void TestDMBaseFirebird::lostLinkWithPendingChanges()
{
    TestDatabase files;
    TDMT dm;
    QVERIFY(prepareRemote(dm, files));
    SqlQuery q;
    dm.RunSQL(q, QStringLiteral("create table T (A integer)"));
    dm.StartTransaction();
    dm.RunSQL(q, QStringLiteral("insert into T values (1)"));
    QCOMPARE(dm.DMLSqlCount(), 1);

    TestServers::RestartFirebirdOnExit guard;
    QString error;
    QVERIFY2(TestServers::killFirebird(&error), qPrintable(error));
    QVERIFY2(TestServers::restartFirebird(&error), qPrintable(error));
    // Only lines written after the restart are checked below.
    const int from = log().size();

    // The insert died with the server's transaction: running the next statement again on a new
    // link would go on as if it had been kept, so the failure is raised at once.
    const auto e = raisedBy([&] { dm.RunSQL(q, QStringLiteral("insert into T values (2)")); });
    QVERIFY(e);
    QVERIFY2(e->message().startsWith(QStringLiteral("TDMT.RunSQL(0): EZSQLException:")), qPrintable(e->message()));
    const QStringList texts = logTexts(log().mid(from));
    QVERIFY2(texts.filter(QStringLiteral("EZSQLException: TDMT Fail RunSQL(0), Error:[-902]")).size() == 1,
             qPrintable(texts.join(u'\n')));
    // No reconnect and no connect attempt appears after the restart, so the dead transaction was
    // not resumed on a new link.
    QVERIFY(texts.filter(QStringLiteral("Reconnect(")).isEmpty());
    QVERIFY(texts.filter(QStringLiteral("Try Connect(")).isEmpty());

    // Rolling back gives up the dead transaction; the module then works on a new link, and
    // neither insert is in the table.
    QVERIFY(dm.Rollback());
    QVERIFY(!dm.InTransaction());
    dm.RunSQL(q, QStringLiteral("select count(*) from T"));
    // The count is zero because the create table ran before StartTransaction and stayed, while
    // both inserts are gone.
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, 0, -1), 0);
}

void TestDMBaseFirebird::silentBranchThenEmbedded()
{
    // A GO over two branches: one whose server accepts and never answers, then an embedded one.
    SilentListener silent;
    QVERIFY(silent.port() > 0);
    TestDatabase files;
    const QString local = files.create(QStringLiteral("local.fdb"));
    QVERIFY2(!local.isEmpty(), qPrintable(files.lastError()));
    QString error;
    QVERIFY2(TestDatabase::runScript(local,
                                     QStringLiteral("create table T (A integer); commit; insert into T values "
                                                    "(7); commit;"),
                                     &error),
             qPrintable(error));

    TDMT dm;
    dm.SetWaitFunction([this](int ms) { waits_ << ms; });
    dm.SetConnectRetryCount(1);
    dm.SetConnectTimeout(1000);
    // The first branch gives host and port in one string as "host/port". The second branch has no
    // host and names the local file.
    const QList<QPair<QString, QString>> branches{{QStringLiteral("127.0.0.1/%1").arg(silent.port()), "/db/x.fdb"},
                                                  {QString(), local}};
    QStringList failures;
    int read = -1;
    qint64 silentMs = -1;
    QElapsedTimer timer;
    timer.start();
    // Each branch starts from a disconnected module and resets type, host and file before
    // SetDatabase, so nothing carries over from the branch before.
    for (const auto &[host, file] : branches) {
        dm.Disconnect();
        dm.SetDBType(tdbFireBird);
        dm.SetDBHostName(host);
        dm.SetDBFileName(file);
        dm.SetViewDBFilenameOnError(true);
        dm.SetDatabase();
        try {
            dm.Connect(false, -1);
            SqlQuery q;
            dm.RunSQL(q, QStringLiteral("select A from T"));
            read = TCommDB::QueryFieldAsInteger(q, 0, -1);
        } catch (const Exception &e) {
            // A failed branch is recorded, and the loop moves on to the next branch instead of
            // stopping.
            failures << e.message();
        }
        dm.Disconnect();
        // silentMs is set only once, after the first branch, so it times the silent branch alone.
        if (silentMs < 0)
            silentMs = timer.elapsed();
    }
    // The silent branch costs two tries of at most the bound and a second each.
    QVERIFY2(silentMs < 2 * 2000, qPrintable(QString::number(silentMs)));
    // Only the silent branch fails. Its message shows host and file in brackets, joined by "/".
    QCOMPARE(
        failures,
        QStringList{QStringLiteral("TDMT[127.0.0.1/%1//db/x.fdb].Connect(): Connect to database.").arg(silent.port())});
    QCOMPARE(read, 7);
    const QStringList fails = logTexts(log()).filter(QStringLiteral(" Fail Connect("));
    // Two failure lines appear because a retry count of 1 makes two tries against the silent
    // listener.
    QCOMPARE(fails.size(), 2);
    for (const QString &line : fails)
        QVERIFY2(
            line.endsWith(QStringLiteral("Error:[-902]Unable to complete network request to host \"127.0.0.1\"..")),
            qPrintable(line));
    // One 500 ms pause is requested per failed try, which gives two pauses.
    QCOMPARE(waits_, (QList<int>{500, 500}));
}

// Runs the slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestDMBaseFirebird)
#include "tst_dmbase_firebird.moc"
