// The MySQL dialect and the data module's MySQL session on the private MariaDB of the ctest
// fixture "MariaDbServer". Table names carry the process id, so runs never meet.

#include "app/uDMTemp.h"
#include "data/uCommDBMySQL.h"
#include "platform/core/SecretSettings.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QCoreApplication>
#include <QTest>

class TestDialectMySql : public QObject
{
    Q_OBJECT

private slots:
    // Creates the lit and seq tables once for all test functions; if the server check here fails,
    // no test function runs.
    void initTestCase();
    void cleanupTestCase();

    void literalsRoundTrip_data();
    // Runs once per row of literalsRoundTrip_data, with the row's value fetched by QFETCH.
    void literalsRoundTrip();
    void nextValues();
    void tables();

private:
    // A connected TDMT on the test database (or on no database at all).
    std::unique_ptr<TDMT> connect(bool withDatabase = true);
    // Appends the process id so that parallel or repeated runs use separate tables: stem "lit" in
    // process 4711 gives kv_lit_4711.
    QString table(const char *stem) const
    {
        return QStringLiteral("kv_%1_%2").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
    }

    // Created first in initTestCase and released last in cleanupTestCase, after its log has been
    // checked for the password.
    std::unique_ptr<TestEnvironment> env_;
    // Filled by TestServers::mariaDb; cleanupTestCase checks valid before it connects.
    TestServer server_;
};

void TestDialectMySql::initTestCase()
{
    env_ = std::make_unique<TestEnvironment>();
    SecretSettings::reload();
    server_ = TestServers::mariaDb();
    QVERIFY2(server_.valid, qPrintable(server_.error));

    auto dm = connect();
    SqlQuery q;
    // Dropping first clears a table left behind under the same name, so the CREATE statements
    // below can succeed.
    for (const char *stem : {"lit", "seq"})
        dm->RunSQL(q, QStringLiteral("DROP TABLE IF EXISTS ") + table(stem));
    // Holds the key/value rows written and read back by literalsRoundTrip.
    dm->RunSQL(q, QStringLiteral("CREATE TABLE ") + table("lit") + QStringLiteral(" (K varchar(40), V varchar(40))"));
    // Holds the 32-bit, 64-bit and tag columns that nextValues reads.
    dm->RunSQL(q,
               QStringLiteral("CREATE TABLE ") + table("seq")
                   + QStringLiteral(" (ID integer, BIG bigint, TAG varchar(3))"));
}

void TestDialectMySql::cleanupTestCase()
{
    // Connecting needs a valid server, so the tables are dropped only when initTestCase found one.
    if (server_.valid) {
        auto dm = connect();
        SqlQuery q;
        for (const char *stem : {"lit", "seq"})
            dm->RunSQL(q, QStringLiteral("DROP TABLE IF EXISTS ") + table(stem));
    }
    // Runs even without a server, and reads today's log of env_, so it covers the sessions of
    // every earlier test function.
    QVERIFY2(!env_->readTodayLog().contains(server_.password.toUtf8()), "the password reached the log");
    env_.reset();
}

// Builds a fresh data module on each call, owned by the caller; with withDatabase false the
// database name is empty, which tables() uses to get a session with no current database.
std::unique_ptr<TDMT> TestDialectMySql::connect(bool withDatabase)
{
    auto dm = std::make_unique<TDMT>();
    dm->SetDBType(tdbMySQL);
    dm->SetWaitFunction([](int) {});
    dm->SetDBUserID(server_.user);
    dm->SetDBPassword(server_.password);
    dm->SetDatabase(withDatabase ? server_.database : QString(), server_.host, server_.port, QString());
    dm->Connect();
    return dm;
}

void TestDialectMySql::literalsRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    // With backslash escapes on, \' would count as a quote inside the literal, the quote doubled
    // by QuotedStr would close it, and OR 1=1 would run as SQL with # hiding the rest.
    QTest::newRow("quote after backslash") << "x\\' OR 1=1 #";
    // With backslash escapes, \n would become a line break and the value would not come back
    // unchanged.
    QTest::newRow("windows path") << "C:\\new";
    // With backslash escapes, the final backslash would escape the closing quote.
    QTest::newRow("trailing backslash") << "end\\";
    // Multibyte text together with quotes that QuotedStr doubles.
    QTest::newRow("korean") << "가나 '다'";
}

void TestDialectMySql::literalsRoundTrip()
{
    QFETCH(QString, value);
    auto dm = connect();
    SqlQuery q;
    const QString t = table("lit");
    // Each data row starts from an empty table.
    dm->RunSQL(q, QStringLiteral("DELETE FROM ") + t);
    dm->RunSQL(q,
               QStringLiteral("INSERT INTO ") + t + QStringLiteral(" VALUES (") + TCommDB::QuotedStr(value)
                   + QStringLiteral(", ") + TCommDB::QuotedStr(value) + u')');
    // A second row, so a literal that matched every row would make the count below 2.
    dm->RunSQL(q, QStringLiteral("INSERT INTO ") + t + QStringLiteral(" VALUES ('other', 'wrong')"));

    // The literal selects exactly its own row: nothing broke out of the quotes.
    QCOMPARE(dm->Helper()->GetValueFromTable(q, t, QStringLiteral("V"), QStringLiteral("K"), value,
                                             QStringLiteral("def"), QString()),
             value);
    dm->RunSQL(q,
               QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE K = ") + TCommDB::QuotedStr(value));
    // -1 is the default if the count query returns no row.
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, 0, -1), 1);

    // The mode holds on every session, also after a reconnect.
    dm->Disconnect();
    dm->Connect();
    dm->RunSQL(q, QStringLiteral("SELECT @@SESSION.sql_mode"));
    QVERIFY(TCommDB::QueryFieldAsString(q, 0, QString()).contains(QStringLiteral("NO_BACKSLASH_ESCAPES")));
}

void TestDialectMySql::nextValues()
{
    auto dm = connect();
    SqlQuery q;
    TCommDB &d = *dm->Helper();
    const QString t = table("seq");
    dm->RunSQL(q, QStringLiteral("DELETE FROM ") + t);

    // On the empty table the default itself comes back, not default + 1.
    QCOMPARE(d.GetNextInt64Value(q, t, QStringLiteral("BIG"), 1000, QString()), 1000);
    QCOMPARE(d.GetNextIntValue(q, t, QStringLiteral("ID"), 5, QString()), 5);
    dm->RunSQL(q, QStringLiteral("INSERT INTO ") + t + QStringLiteral(" VALUES (41, 6000000000, 'a'), (3, 2, 'b')"));
    // The largest ID is 41, so the next value is 42.
    QCOMPARE(d.GetNextIntValue(q, t, QStringLiteral("ID"), 5, QString()), 42);
    // The condition leaves only the row with ID 3, giving 4.
    QCOMPARE(d.GetNextIntValue(q, t, QStringLiteral("ID"), 5, QStringLiteral("TAG = 'b'")), 4);
    // 6000000000 does not fit in 32 bits; the 64-bit method returns it plus one.
    QCOMPARE(d.GetNextInt64Value(q, t, QStringLiteral("BIG"), 1000, QString()), 6000000001LL);
    // No row has TAG 'z', so the maximum over no rows gives the default -1.
    QCOMPARE(d.GetMaxInt64Value(q, t, QStringLiteral("BIG"), -1, QStringLiteral("TAG = 'z'")), -1LL);
}

void TestDialectMySql::tables()
{
    auto dm = connect();
    SqlQuery q;
    TCommDB &d = *dm->Helper();
    QVERIFY(d.ExistTable(q, table("lit")));
    QVERIFY(!d.ExistTable(q, table("none")));
    RCommTablenameList names;
    QVERIFY(d.GetTablenameList(q, names));
    // The list holds the name exactly as created, process id included.
    QVERIFY(names.contains(table("seq")));

    // No current database: no table matches.
    auto bare = connect(false);
    // The stale entry shows that a failed call empties the list instead of keeping old names.
    names = {QStringLiteral("stale")};
    QVERIFY(!bare->Helper()->GetTablenameList(q, names));
    QVERIFY(names.isEmpty());
    QVERIFY(!bare->Helper()->ExistTable(q, table("lit")));
}

QTEST_GUILESS_MAIN(TestDialectMySql)
#include "tst_dialect_mysql.moc"
