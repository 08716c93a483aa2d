/*
 * Runs the database connection layer against a MariaDB server supplied by the test support code.
 * initTestCase connects once and recreates table T, and every later test reuses that one
 * connection and table. QtTest runs the slots in declaration order, so each test clears T itself
 * before relying on its contents. The tests cover literals built by plain quote doubling, the
 * numeric codes carried by raised errors, and commit and rollback across two levels of
 * startTransaction.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/SqlQuery.h"
#include "tests/support/TestDbError.h"
#include "tests/support/TestServers.h"

#include <QTest>

// Against the private MariaDB of the ctest fixture "MariaDbServer".

namespace {

// Appends NO_BACKSLASH_ESCAPES to whatever the session mode already is. NULLIF turns an empty mode
// into NULL, which CONCAT_WS skips, so an empty mode becomes NO_BACKSLASH_ESCAPES without a
// leading comma, and STRICT_TRANS_TABLES becomes STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES.
const QString kNoBackslashEscapes =
    QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode,''), 'NO_BACKSLASH_ESCAPES')");

// A literal as the SQL texts write one: quotes doubled, nothing else escaped.
QString literal(const QString &text)
{
    // For example, O'Brien becomes 'O''Brien'. A backslash is left as it is, which reads back
    // correctly only while the session runs with kNoBackslashEscapes.
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

class TestMySqlConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quotedLiteralRoundTrip_data();
    void quotedLiteralRoundTrip();
    void errorCodes();
    void nestedTransactions();

private:
    QtDbConnection connection_;
    TestServer server_;
};

void TestMySqlConnection::initTestCase()
{
    server_ = TestServers::mariaDb();
    QVERIFY2(server_.valid, qPrintable(server_.error));
    connection_.setProtocol(QStringLiteral("MySQL"));
    connection_.setHostName(server_.host);
    connection_.setPort(server_.port);
    connection_.setDatabase(server_.database);
    connection_.setUser(server_.user);
    connection_.setPassword(server_.password);
    // Without this mode the server would read the backslash in the first data row as an escape for
    // the quote after it, and the literal would end early.
    connection_.setAfterConnectStatements({kNoBackslashEscapes});
    connection_.connect();
    QVERIFY(connection_.connected());
    connection_.execute(QStringLiteral("DROP TABLE IF EXISTS T"));
    connection_.execute(
        QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, S VARCHAR(100)) ENGINE=InnoDB CHARACTER SET utf8mb4"));
}

void TestMySqlConnection::quotedLiteralRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    // In C++ this is x\' OR 1=1 #. literal() turns it into 'x\'' OR 1=1 #', which stays one string
    // only when the backslash is plain text.
    QTest::newRow("breakout attempt") << QStringLiteral("x\\' OR 1=1 #");
    QTest::newRow("windows path") << QStringLiteral("C:\\new");
    QTest::newRow("quote and Korean") << QStringLiteral("O'Brien 신라면");
}

void TestMySqlConnection::quotedLiteralRoundTrip()
{
    QFETCH(QString, text);
    // Each row inserts ID 1, the primary key, so the table must be emptied first.
    connection_.execute(QStringLiteral("DELETE FROM T"));
    connection_.execute(QStringLiteral("INSERT INTO T VALUES (1, %1)").arg(literal(text)));
    SqlQuery q(&connection_);
    q.setSql(QStringLiteral("SELECT ID, S FROM T WHERE S = %1").arg(literal(text)));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("S"))->asString(), text);
}

void TestMySqlConnection::errorCodes()
{
    // raised() runs the lambda and returns the error it throws; here the server's code for an
    // unknown column is expected to come through.
    QCOMPARE(raised([&] { connection_.execute(QStringLiteral("SELECT NO_SUCH_COLUMN FROM T")); }).code(), 1054);

    QtDbConnection wrong;
    wrong.setProtocol(QStringLiteral("mysql"));
    wrong.setHostName(server_.host);
    wrong.setPort(server_.port);
    wrong.setDatabase(server_.database);
    wrong.setUser(server_.user);
    // One extra character on the password makes the login fail, and connected() must stay false
    // afterwards.
    wrong.setPassword(server_.password + QLatin1Char('x'));
    QCOMPARE(raised([&] { wrong.connect(); }).code(), 1045);
    QVERIFY(!wrong.connected());
}

void TestMySqlConnection::nestedTransactions()
{
    connection_.execute(QStringLiteral("DELETE FROM T"));
    connection_.startTransaction();
    connection_.execute(QStringLiteral("INSERT INTO T VALUES (1, 'a')"));
    // The second call opens a nested level inside the first, so the rollback below discards only
    // the row with ID 2 and the commit keeps ID 1.
    connection_.startTransaction();
    connection_.execute(QStringLiteral("INSERT INTO T VALUES (2, 'b')"));
    connection_.rollback(); // to the savepoint
    connection_.commit();
    QCOMPARE(connection_.transactionDepth(), 0);
    const DbResult r = connection_.execute(QStringLiteral("SELECT ID FROM T"), DbConnection::FetchMode::Rows);
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][0].toInt(), 1);
    // With the depth back at 0, another commit has nothing to end and must raise an error with
    // code 0.
    QCOMPARE(raised([&] { connection_.commit(); }).code(), 0);
}

QTEST_GUILESS_MAIN(TestMySqlConnection)
#include "tst_mysqlconnection.moc"
