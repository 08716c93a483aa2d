/*
 * Checks the database connection layer against embedded Firebird files and a private Firebird
 * server. It covers protocol-to-driver choice, statement results and error codes, savepoint-based
 * nesting of transactions, rollback on close, commit failures, Korean text, output parameters, and
 * how connects fail and how long they take. initTestCase builds one database file and runs the
 * schema once. init then empties ITEMS before each test, so the tests share the file but start
 * with no ITEMS rows. Failures are caught through raised() and checked by the DbError's code and
 * message.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestDbError.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSockets.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

// Embedded Firebird files made per test run, and the private Firebird server of the ctest
// fixture "FirebirdServer" (this test kills and restarts it, holding its RESOURCE_LOCK).

namespace {

// DUPS gets two equal rows, so a unique index over A can never be built on it. CLOSING holds one
// committed row that closingRollsBack deletes without committing. Each commit ends the DDL before
// the inserts that use the new tables.
const char *kSchema = R"(
create table ITEMS (ID integer not null primary key, NAME varchar(40), QTY numeric(15,3));
create table DUPS (A integer);
commit;
insert into DUPS values (1);
insert into DUPS values (1);
create table CLOSING (A integer);
commit;
insert into CLOSING values (1);
commit;
)";

// No host name is set, so the connection opens the file directly as SYSDBA without a password. Per
// the protocol table, "firebird-2.1" selects the Firebird driver.
std::unique_ptr<QtDbConnection> embedded(const QString &path)
{
    auto c = std::make_unique<QtDbConnection>();
    c->setProtocol(QStringLiteral("firebird-2.1"));
    c->setDatabase(path);
    c->setUser(QStringLiteral("SYSDBA"));
    return c;
}

// A connection to `path` on the private server, addressed in the "host/port" form.
std::unique_ptr<QtDbConnection> onServer(const TestServer &server, const QString &path)
{
    // Starts from the embedded settings and adds the server's host and credentials, which turns
    // the file path into a path on that server.
    auto c = embedded(path);
    c->setHostName(server.firebirdHost());
    c->setUser(server.user);
    c->setPassword(server.password);
    return c;
}

// QList::value gives a default value when the index is out of range, so an empty result reads as 0
// instead of failing.
int scalar(DbConnection &c, const QString &sql)
{
    const DbResult r = c.execute(sql, DbConnection::FetchMode::Rows);
    return r.rows.value(0).value(0).toInt();
}

} // namespace

// QTest runs the slots in the order declared. The last three need loopback listeners or the
// private server of the fixture.
class TestDbConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void protocolSelectsDriver_data();
    void protocolSelectsDriver();
    void embeddedStatements();
    void statementErrorCodes_data();
    void statementErrorCodes();
    void nestedTransactions();
    void closingRollsBack();
    void commitFailureIsSeen();
    void koreanRoundTrip();
    void outputParametersWrittenBack();
    void afterConnectFailureCloses();
    void missingFileIsLinkError();
    void odbcFailuresRaise();

    void connectTimeBound_data();
    void connectTimeBound();
    void serverLostAndRestarted();
    void wrongPasswordRefused();

private:
    // files_ owns the folder of embedded files for this run. path_ is set once in initTestCase and
    // reused by every test.
    TestDatabase files_;
    QString path_;
};

void TestDbConnection::initTestCase()
{
    QVERIFY(files_.isValid());
    path_ = files_.create(QStringLiteral("conn.fdb"));
    QVERIFY2(!path_.isEmpty(), qPrintable(files_.lastError()));
    QString error;
    // A failed schema script stops the whole run here, with the script's error text.
    QVERIFY2(TestDatabase::runScript(path_, QString::fromUtf8(kSchema), &error), qPrintable(error));
}

void TestDbConnection::init()
{
    // Each test starts from an empty ITEMS table.
    auto c = embedded(path_);
    // Relies on a statement outside a transaction being committed at once, as embeddedStatements
    // checks. Without that, the delete could stay uncommitted and the test's own connection would
    // still see old rows.
    c->connect();
    c->execute(QStringLiteral("delete from ITEMS"));
}

void TestDbConnection::protocolSelectsDriver_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("kind");
    // Matching ignores case. A version suffix is accepted for Firebird ("FireBird-3.0"), but
    // "mysql-5" stays Unknown.
    QTest::newRow("firebird-2.1") << "firebird-2.1" << int(DbKind::Firebird);
    QTest::newRow("FireBird-3.0") << "FireBird-3.0" << int(DbKind::Firebird);
    QTest::newRow("MySQL") << "MySQL" << int(DbKind::MySql);
    QTest::newRow("mssql") << "mssql" << int(DbKind::SqlServer);
    QTest::newRow("ADO") << "ADO" << int(DbKind::Access);
    QTest::newRow("postgresql") << "postgresql" << int(DbKind::Unknown);
    QTest::newRow("mysql-5") << "mysql-5" << int(DbKind::Unknown);
    QTest::newRow("empty") << "" << int(DbKind::Unknown);
}

void TestDbConnection::protocolSelectsDriver()
{
    QFETCH(QString, protocol);
    QFETCH(int, kind);
    QCOMPARE(int(dbKindForProtocol(protocol)), kind);
    // Only unknown protocols are connected here: the layer refuses them before any server is
    // needed. Known kinds would need a reachable server of that kind.
    if (kind == int(DbKind::Unknown)) {
        QtDbConnection c;
        c.setProtocol(protocol);
        c.setDatabase(path_);
        const DbError e = raised([&] { c.connect(); });
        QCOMPARE(e.message(), QStringLiteral("Requested database driver was not found."));
        QCOMPARE(e.code(), 0);
        QVERIFY(!c.connected());
    }
}

void TestDbConnection::embeddedStatements()
{
    auto c = embedded(path_);
    QVERIFY(!c->connected());
    c->connect();
    QVERIFY(c->connected());
    QCOMPARE(c->database(), path_);

    // The trailing semicolon in the second insert is accepted. The update then counts both rows.
    QCOMPARE(c->execute(QStringLiteral("insert into ITEMS values (1, 'one', 1.5)")).rowsAffected, 1);
    QCOMPARE(c->execute(QStringLiteral("insert into ITEMS values (2, 'two', 2.25);")).rowsAffected, 1);
    QCOMPARE(c->execute(QStringLiteral("update ITEMS set QTY = QTY + 1")).rowsAffected, 2);

    const DbResult r =
        c->execute(QStringLiteral("select ID, NAME, QTY from ITEMS order by ID"), DbConnection::FetchMode::Rows);
    QCOMPARE(r.columns.size(), 3);
    QCOMPARE(r.columns[1].name, QStringLiteral("NAME"));
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[1][1].toString(), QStringLiteral("two"));
    // QTY is numeric(15,3) and reads back as a number: 2.25 + 1 = 3.25.
    QCOMPARE(r.rows[1][2].toDouble(), 3.25);

    // DDL outside a transaction is committed by the layer and visible at once.
    c->execute(QStringLiteral("create table SCRATCH (X integer)"));
    c->execute(QStringLiteral("insert into SCRATCH values (7)"));
    QCOMPARE(scalar(*c, QStringLiteral("select X from SCRATCH")), 7);
    c->execute(QStringLiteral("drop table SCRATCH"));

    // The engine version query the data module runs is a plain select.
    const DbResult v = c->execute(QStringLiteral("select rdb$get_context('SYSTEM','ENGINE_VERSION') from rdb$database"),
                                  DbConnection::FetchMode::Rows);
    // The check requires the engine in use to report major version 3.
    QVERIFY(v.rows.value(0).value(0).toString().startsWith(QLatin1Char('3')));

    // Another connection sees the committed rows: nothing waited in an open transaction.
    auto other = embedded(path_);
    other->connect();
    QCOMPARE(scalar(*other, QStringLiteral("select count(*) from ITEMS")), 2);

    c->disconnect();
    QVERIFY(!c->connected());
    // Code 0 marks an error raised by the layer itself rather than a Firebird SQLCODE.
    const DbError closed = raised([&] { c->execute(QStringLiteral("select 1 from rdb$database")); });
    QCOMPARE(closed.message(), QStringLiteral("Connection is not opened yet."));
    QCOMPARE(closed.code(), 0);
}

void TestDbConnection::statementErrorCodes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");
    // Firebird SQLCODEs: -204 for an unknown name, -104 for a syntax error, -803 for a duplicate
    // key. The last row collides with the row the test inserts first and carries a trailing "; ".
    QTest::newRow("unknown table") << "select * from NO_SUCH_TABLE" << -204;
    QTest::newRow("syntax") << "selec 1 from rdb$database" << -104;
    QTest::newRow("primary key") << "insert into ITEMS (ID) values (1); " << -803;
}

void TestDbConnection::statementErrorCodes()
{
    QFETCH(QString, sql);
    QFETCH(int, code);
    auto c = embedded(path_);
    c->connect();
    // Provides the key that the "primary key" row collides with, and the single row counted after
    // the failure.
    c->execute(QStringLiteral("insert into ITEMS (ID) values (1)"));
    const DbError e = raised([&] { c->execute(sql); });
    QCOMPARE(e.code(), code);
    QCOMPARE(e.className(), QStringLiteral("EZSQLException"));
    QVERIFY(!e.message().isEmpty());
    // The failure left no transaction behind: the connection goes on.
    QCOMPARE(c->transactionDepth(), 0);
    QCOMPARE(scalar(*c, QStringLiteral("select count(*) from ITEMS")), 1);
}

void TestDbConnection::nestedTransactions()
{
    auto c = embedded(path_);
    c->connect();
    auto count = [&] { return scalar(*c, QStringLiteral("select count(*) from ITEMS")); };

    // Commit and rollback with no open transaction both raise a layer error (code 0) and leave the
    // depth at 0.
    QCOMPARE(raised([&] { c->commit(); }).code(), 0);
    QCOMPARE(raised([&] { c->rollback(); }).code(), 0);
    QCOMPARE(c->transactionDepth(), 0);

    c->startTransaction();
    c->execute(QStringLiteral("insert into ITEMS (ID) values (1)"));
    // Trace: depth 1 after the outer start, 2 here. The rollback undoes only row 2, so depth is 1
    // and the count is 1. Two more starts give depth 3, and the two commits bring it back to 1
    // with rows 1 and 3 counted.
    c->startTransaction(); // savepoint
    QCOMPARE(c->transactionDepth(), 2);
    c->execute(QStringLiteral("insert into ITEMS (ID) values (2)"));
    c->rollback(); // back to the savepoint only
    QCOMPARE(c->transactionDepth(), 1);
    QCOMPARE(count(), 1);
    c->startTransaction();
    c->startTransaction();
    c->execute(QStringLiteral("insert into ITEMS (ID) values (3)"));
    c->commit();
    c->commit();
    QCOMPARE(c->transactionDepth(), 1);
    QCOMPARE(count(), 2);

    // Not visible elsewhere before the outermost commit.
    auto other = embedded(path_);
    other->connect();
    // The second connection sees 0 rows because the outer transaction is still open. Only the
    // commit at depth 1 makes both rows visible.
    QCOMPARE(scalar(*other, QStringLiteral("select count(*) from ITEMS")), 0);
    c->commit();
    QCOMPARE(c->transactionDepth(), 0);
    QCOMPARE(scalar(*other, QStringLiteral("select count(*) from ITEMS")), 2);

    // An outermost rollback undoes everything.
    c->startTransaction();
    c->execute(QStringLiteral("delete from ITEMS"));
    c->rollback();
    QCOMPARE(count(), 2);
}

void TestDbConnection::closingRollsBack()
{
    // A table of its own: should the close leave the transaction alive, its locks must not
    // make the later tests wait.
    auto c = embedded(path_);
    c->connect();
    // The attachment id is read before closing, so mon$transactions can be searched for it
    // afterwards.
    const int attachment = scalar(*c, QStringLiteral("select current_connection from rdb$database"));
    c->startTransaction();
    c->startTransaction();
    c->execute(QStringLiteral("delete from CLOSING"));
    // The connection is closed at depth 2 with the delete uncommitted. The depth drops to 0
    // without any commit call.
    c->disconnect();
    QCOMPARE(c->transactionDepth(), 0);
    QVERIFY(!c->connected());

    // The server keeps no transaction of the closed attachment, and the delete is undone.
    auto other = embedded(path_);
    other->connect();
    QCOMPARE(
        scalar(*other,
               QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = %1").arg(attachment)),
        0);
    QCOMPARE(scalar(*other, QStringLiteral("select count(*) from CLOSING")), 1);
}

void TestDbConnection::commitFailureIsSeen()
{
    // A unique index over duplicate rows fails only when committed; Qt's driver alone would
    // report the statement as done.
    auto c = embedded(path_);
    c->connect();
    // Outside a transaction the layer commits the DDL itself, so the index failure surfaces from
    // execute with -803 and the depth is back to 0.
    const DbError outside = raised([&] { c->execute(QStringLiteral("create unique index DUPS_A on DUPS (A)")); });
    QCOMPARE(outside.code(), -803);
    QCOMPARE(c->transactionDepth(), 0);

    // Inside an explicit transaction the failing commit raises and leaves the transaction open.
    c->startTransaction();
    c->execute(QStringLiteral("create unique index DUPS_A on DUPS (A)"));
    // A failed commit keeps depth 1, so the caller must still roll back; the next lines do.
    QCOMPARE(raised([&] { c->commit(); }).code(), -803);
    QCOMPARE(c->transactionDepth(), 1);
    c->rollback();
    QCOMPARE(c->transactionDepth(), 0);

    // Nothing was created, and the connection goes on.
    QCOMPARE(scalar(*c, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'DUPS_A'")), 0);
    // These statements show that the connection still runs statements. The delete's "1 = 0"
    // matches no row.
    c->execute(QStringLiteral("insert into DUPS values (1)"));
    c->execute(QStringLiteral("delete from DUPS where A = 1 and 1 = 0"));
}

void TestDbConnection::koreanRoundTrip()
{
    const QString name = QStringLiteral("신라면 120g 햇반 가나다");
    auto c = embedded(path_);
    c->connect();
    // The same text goes in once as a literal inside the SQL and once as a bound parameter. Both
    // rows must match the literal in the select.
    c->execute(QStringLiteral("insert into ITEMS (ID, NAME) values (1, '%1')").arg(name));
    QList<DbBinding> bindings{{QStringLiteral("ID"), 2, ParamDirection::Input},
                              {QStringLiteral("NAME"), name, ParamDirection::Input}};
    c->execute(QStringLiteral("insert into ITEMS (ID, NAME) values (:ID, :NAME)"), bindings,
               DbConnection::FetchMode::NoRows);

    const DbResult r =
        c->execute(QStringLiteral("select NAME, char_length(NAME) from ITEMS where NAME = '%1' order by ID").arg(name),
                   DbConnection::FetchMode::Rows);
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[0][0].toString(), name);
    QCOMPARE(r.rows[1][0].toString(), name);
    // Every character of the name is a single UTF-16 unit, so Firebird's char_length equals
    // QString::size, here 15.
    QCOMPARE(r.rows[0][1].toInt(), int(name.size()));
}

void TestDbConnection::outputParametersWrittenBack()
{
    auto c = embedded(path_);
    c->connect();
    // "create or alter" lets the test run again against the same file.
    c->execute(QStringLiteral("create or alter procedure SCALE (QTY numeric(15,3), NAME_IN varchar(20)) "
                              "returns (DOUBLED numeric(15,3), NAME varchar(24)) as "
                              "begin DOUBLED = QTY * 2; NAME = NAME_IN || '!'; end"));
    // NAME goes in and comes back changed, "doubled" only comes back (names fold A-Z), and no
    // output carries the name NOTHING.
    QList<DbBinding> bindings{
        {QStringLiteral("QTY"), 1.25, ParamDirection::Input},
        {QStringLiteral("NAME"), QStringLiteral("신라면"), ParamDirection::InputOutput},
        {QStringLiteral("doubled"), QVariant(QMetaType(QMetaType::Double)), ParamDirection::Output},
        {QStringLiteral("NOTHING"), 7, ParamDirection::Output}};
    c->execute(QStringLiteral("execute procedure SCALE(:QTY, :NAME)"), bindings, DbConnection::FetchMode::NoRows);
    // Trace: the input QTY keeps 1.25, and NAME comes back as "신라면!". "doubled" matches DOUBLED
    // and gets 1.25 * 2 = 2.5. NOTHING matches no output, so its 7 is replaced by an invalid
    // value.
    QCOMPARE(bindings[0].value, QVariant(1.25));
    QCOMPARE(bindings[1].value.toString(), QStringLiteral("신라면!"));
    QCOMPARE(bindings[2].value.toDouble(), 2.5);
    QVERIFY(!bindings[3].value.isValid());

    // Asked for rows, the procedure gives its one row.
    const DbResult r = c->execute(QStringLiteral("execute procedure SCALE(2, 'x')"), DbConnection::FetchMode::Rows);
    // SCALE(2, 'x') gives the one row (4.0, "x!").
    QCOMPARE(r.rows, (QList<QList<QVariant>>{{4.0, QStringLiteral("x!")}}));
}

void TestDbConnection::afterConnectFailureCloses()
{
    auto c = embedded(path_);
    // The first statement succeeds and the second fails with -204. That failure becomes the
    // connect's error, and the connection ends closed.
    c->setAfterConnectStatements(
        {QStringLiteral("select 1 from rdb$database"), QStringLiteral("select * from NO_SUCH_TABLE")});
    QCOMPARE(raised([&] { c->connect(); }).code(), -204);
    QVERIFY(!c->connected());
}

void TestDbConnection::missingFileIsLinkError()
{
    auto c = embedded(files_.folder() + QStringLiteral("/missing.fdb"));
    // A missing database file gives -902, the same code the network failures below give.
    QCOMPARE(raised([&] { c->connect(); }).code(), -902);
    QVERIFY(!c->connected());
}

void TestDbConnection::odbcFailuresRaise()
{
    // No SQL Server or .mdb file can be had here: only that a failing ODBC open raises cleanly,
    // within the login bound, and leaves nothing open.
    ClosedPort closed;
    QtDbConnection mssql;
    mssql.setProtocol(QStringLiteral("mssql"));
    mssql.setHostName(QStringLiteral("127.0.0.1"));
    // Nothing listens on the ClosedPort, so the ODBC open fails at once. The 10 s check allows for
    // the 1 s login bound.
    mssql.setPort(closed.port());
    mssql.setDatabase(QStringLiteral("BRANCH"));
    mssql.setUser(QStringLiteral("sa"));
    mssql.setPassword(QStringLiteral("secret}x"));
    mssql.setConnectTimeoutMs(1000);
    QElapsedTimer timer;
    timer.start();
    const DbError refused = raised([&] { mssql.connect(); });
    QCOMPARE(refused.message(),
             QStringLiteral("[FreeTDS][SQL Server]Unable to connect to data source [FreeTDS][SQL "
                            "Server]Unable to connect: Adaptive Server is unavailable or does not "
                            "exist"));
    // The layer reports 20009, the number FreeTDS gives with this message.
    QCOMPARE(refused.code(), 20009);
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(!mssql.connected());
    // A failed connect keeps the configured database name.
    QCOMPARE(mssql.database(), QStringLiteral("BRANCH"));

    QtDbConnection mdb;
    // The lower-case "ado" still selects the Access kind, as in the protocol table.
    mdb.setProtocol(QStringLiteral("ado"));
    mdb.setDatabase(QStringLiteral("Driver={Microsoft Access Driver "
                                   "(*.mdb)};Dbq={missing.mdb};DefaultDir={%1/};Uid={Admin};Pwd={};ExtendedAnsiSQL=1;")
                        .arg(files_.folder()));
    const DbError missing = raised([&] { mdb.connect(); });
    QCOMPARE(missing.message(), QStringLiteral("QODBC: Unable to connect"));
    // The ODBC driver's failure is reported with code 0, like other layer errors.
    QCOMPARE(missing.code(), 0);
    QVERIFY(!mdb.connected());
    // mdbtools reads DBQ up to the next ";" and knows no braces: such a path is refused.
    mdb.setDatabase(QStringLiteral("Dbq={a;b.mdb};DefaultDir={/tmp/};"));
    QCOMPARE(raised([&] { mdb.connect(); }).message(), QStringLiteral("Invalid character in the database path."));
}

void TestDbConnection::connectTimeBound_data()
{
    QTest::addColumn<bool>("hostPortForm");
    QTest::addColumn<QString>("listener");
    QTest::addColumn<int>("boundMs");
    // A black hole drops the connect, "refused" has no listener, and "silent" accepts but never
    // answers. "answers once" answers the greeting and then stalls the attach.
    QTest::newRow("host/port, host drops the connect") << true << "black hole" << 1000;
    QTest::newRow("port property, host drops the connect") << false << "black hole" << 1000;
    QTest::newRow("host/port, refused") << true << "refused" << 1000;
    QTest::newRow("host/port, server accepts and never answers") << true << "silent" << 2000;
    QTest::newRow("port property, server accepts and never answers") << false << "silent" << 2000;
    // The client library takes the bound in whole seconds: rounded up, never to none.
    QTest::newRow("server answers the greeting, stalls the attach, 1 s") << true << "answers once" << 1000;
    // Following the rounding noted above, 1500 ms becomes 2 s for the client library. The test
    // still expects the failure no sooner than 1500 ms and before 2500 ms.
    QTest::newRow("server answers the greeting, stalls the attach, 1.5 s") << true << "answers once" << 1500;
    QTest::newRow("server answers the greeting, stalls the attach, 2 s") << false << "answers once" << 2000;
}

void TestDbConnection::connectTimeBound()
{
    QFETCH(bool, hostPortForm);
    QFETCH(QString, listener);
    QFETCH(int, boundMs);
    BlackHole hole;
    ClosedPort closed;
    SilentListener silent;
    AnswerOnceServer answersOnce;
    // Any listener name other than the first three falls through to the answer-once server.
    const int port = listener == QLatin1String("black hole") ? hole.port()
        : listener == QLatin1String("refused")               ? closed.port()
        : listener == QLatin1String("silent")                ? silent.port()
                                                             : answersOnce.port();
    QVERIFY(port > 0);

    // The path is never reached, since every listener here fails before an attach.
    auto c = embedded(QStringLiteral("/db/branch.fdb"));
    c->setHostName(hostPortForm ? QStringLiteral("127.0.0.1/%1").arg(port) : QStringLiteral("127.0.0.1"));
    // If the property won over the port in the host name, the connect would go to 3050 instead of
    // the test listener.
    c->setPort(hostPortForm ? 3050 : port); // the "host/port" form wins over the property
    c->setConnectTimeoutMs(boundMs);
    QElapsedTimer timer;
    timer.start();
    const DbError e = raised([&] { c->connect(); });
    QCOMPARE(e.code(), -902);
    QCOMPARE(e.message(), QStringLiteral("Unable to complete network request to host \"127.0.0.1\"."));
    // One second of slack is allowed over the bound for process and scheduling delay.
    QVERIFY2(timer.elapsed() < boundMs + 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!c->connected());
    if (listener == QLatin1String("answers once")) {
        // A server that answered had the whole bound for the attach.
        QVERIFY(answersOnce.greeted());
        QVERIFY2(timer.elapsed() >= boundMs, qPrintable(QString::number(timer.elapsed())));
    }
}

void TestDbConnection::serverLostAndRestarted()
{
    const TestServer server = TestServers::firebird();
    // Fails with the fixture's error text when the private server is not available.
    QVERIFY2(server.valid, qPrintable(server.error));
    TestDatabase remote;
    const QString path = remote.create(QStringLiteral("remote.fdb"));
    QVERIFY2(!path.isEmpty(), qPrintable(remote.lastError()));

    auto c = onServer(server, path);
    c->connect();
    c->execute(QStringLiteral("create table T (A integer)"));
    c->execute(QStringLiteral("insert into T values (1)"));

    // Declared before the kill, so it is alive on every return path after it, including failed
    // checks.
    TestServers::RestartFirebirdOnExit guard;
    QString error;
    QVERIFY2(TestServers::killFirebird(&error), qPrintable(error));
    QVERIFY(c->connected()); // the driver does not notice by itself
    // The lost server shows only when a statement runs, as a -902 link error.
    QCOMPARE(raised([&] { c->execute(QStringLiteral("select A from T")); }).code(), -902);

    const bool restarted = TestServers::restartFirebird(&error);
    QVERIFY2(restarted, qPrintable(error));
    // connected() is still true after the failure, so the old link must be closed before
    // connecting again.
    c->disconnect();
    QVERIFY(!c->connected());
    c->connect();
    // The row inserted before the kill was committed outside a transaction, so it survives the
    // restart.
    QCOMPARE(scalar(*c, QStringLiteral("select A from T")), 1);

    // The same through host name and port property, with the connect bound off (0).
    auto byPort = onServer(server, path);
    // Host and port are given separately here, instead of the host/port form that onServer uses.
    byPort->setHostName(server.host);
    byPort->setPort(server.port);
    byPort->setConnectTimeoutMs(0);
    byPort->connect();
    QCOMPARE(scalar(*byPort, QStringLiteral("select count(*) from T")), 1);
}

void TestDbConnection::wrongPasswordRefused()
{
    const TestServer server = TestServers::firebird();
    QVERIFY2(server.valid, qPrintable(server.error));
    TestDatabase remote;
    const QString path = remote.create(QStringLiteral("remote.fdb"));
    QVERIFY2(!path.isEmpty(), qPrintable(remote.lastError()));

    auto c = onServer(server, path);
    c->setPassword(server.password + QLatin1Char('x'));
    const DbError e = raised([&] { c->connect(); });
    QCOMPARE(e.code(), -902);
    // The refusal's message must not echo the configured password.
    QVERIFY(!e.message().contains(server.password));
    QVERIFY(!c->connected());
}

// Runs the tests without a GUI application object, since they need no widgets.
QTEST_GUILESS_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
