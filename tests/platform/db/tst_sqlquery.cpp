/*
 * Exercises SqlQuery on a Firebird database file that initTestCase creates and fills with kSchema,
 * with all tests sharing one connection. Table T holds one fully filled row, one row with only its
 * key and one partial row; BL holds a binary blob and a NULL. The tests read column types and
 * values, NULL handling, buffered rows, parameters, blobs, affected-row counts and errors.
 * paramsBindAndNull deletes the rows it adds, so the later row counts still see three rows in T.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlQuery.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestDbError.h"

#include <QTest>

// Queries on an embedded Firebird file made for the run.

namespace {

// Row 1 fills every column, while rows 2 and 3 leave the rest NULL; nullsReadAsNull and
// rowsBufferedOnOpen rely on that.
const char *kSchema = R"(
create table T (
  ID integer not null primary key,
  S smallint, I integer, B bigint, N numeric(15,3), D double precision,
  V varchar(20), C char(5), DT date, TM time, TS timestamp, M blob sub_type text);
commit;
insert into T values (1, -7, 123456, 9000000000, 12.5, 0.25, '가나다', 'ab', '2024-03-05', '13:45:07', '2024-03-05 13:45:07.123', 'memo 메모');
insert into T (ID) values (2);
insert into T (ID, N, V) values (3, -2.5, 'x');
create table BL (ID integer not null primary key, P blob sub_type 0);
commit;
insert into BL values (1, x'00FF410D0A');
insert into BL values (2, null);
commit;
)";

} // namespace

class TestSqlQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void columnTypesAndValues_data();
    void columnTypesAndValues();
    void charKeepsPadding();
    void nullsReadAsNull();
    void rowsBufferedOnOpen();
    void paramsBindAndNull();
    void binaryBlobAsBytes();
    void rowsAffectedKeptAfterClose();
    void failures();

private:
    TestDatabase files_;
    QtDbConnection connection_;
};

void TestSqlQuery::initTestCase()
{
    const QString path = files_.create(QStringLiteral("q.fdb"));
    QVERIFY2(!path.isEmpty(), qPrintable(files_.lastError()));
    QString error;
    QVERIFY2(TestDatabase::runScript(path, QString::fromUtf8(kSchema), &error), qPrintable(error));
    connection_.setProtocol(QStringLiteral("firebird-2.1"));
    connection_.setDatabase(path);
    connection_.connect();
}

void TestSqlQuery::columnTypesAndValues_data()
{
    QTest::addColumn<QString>("column");
    // The type is held as int so the enum values can pass through QTest data columns and be
    // compared with QCOMPARE.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("smallint") << "S" << int(ftSmallint) << QVariant(-7);
    QTest::newRow("integer") << "I" << int(ftInteger) << QVariant(123456);
    QTest::newRow("bigint") << "B" << int(ftLargeint) << QVariant(qlonglong(9000000000));
    // numeric(15,3) is expected to come back as ftFloat and not as a fixed-point type.
    QTest::newRow("numeric as double") << "N" << int(ftFloat) << QVariant(12.5);
    QTest::newRow("double") << "D" << int(ftFloat) << QVariant(0.25);
    QTest::newRow("varchar") << "V" << int(ftString) << QVariant(QStringLiteral("가나다"));
    QTest::newRow("date") << "DT" << int(ftDate) << QVariant(QDate(2024, 3, 5));
    QTest::newRow("time") << "TM" << int(ftTime) << QVariant(QTime(13, 45, 7));
    QTest::newRow("timestamp") << "TS" << int(ftDateTime)
                               << QVariant(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 7, 123)));
}

void TestSqlQuery::columnTypesAndValues()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    SqlQuery q(&connection_);
    q.setSql(QStringLiteral("select * from T where ID = 1"));
    q.open();
    Field *f = q.fieldByName(column);
    QCOMPARE(int(f->dataType()), type);
    QCOMPARE(f->value(), value);
}

void TestSqlQuery::charKeepsPadding()
{
    // Firebird pads CHAR to its byte length; the query hands it on, callers trim.
    SqlQuery q(&connection_);
    q.setSql(QStringLiteral("select C from T where ID = 1"));
    q.open();
    const QString c = q.field(0)->asString();
    QVERIFY2(c.startsWith(QLatin1String("ab   ")), qPrintable(c));
    QCOMPARE(c.trimmed(), QStringLiteral("ab"));
    QCOMPARE(int(q.field(0)->dataType()), int(ftString));
}

void TestSqlQuery::nullsReadAsNull()
{
    SqlQuery q(&connection_);
    q.setSql(QStringLiteral("select * from T where ID = 2"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    // The loop starts at 1 to skip ID, the only column that row 2 fills.
    for (int i = 1; i < q.fieldCount(); ++i) {
        QVERIFY2(q.field(i)->isNull(), qPrintable(q.field(i)->fieldName()));
        QVERIFY(!q.field(i)->value().isValid());
    }
    // A NULL field still yields defaults through its typed getters: an empty string and 0.0.
    QCOMPARE(q.fieldByName(QStringLiteral("V"))->asString(), QString());
    QCOMPARE(q.fieldByName(QStringLiteral("N"))->asFloat(), 0.0);
}

void TestSqlQuery::rowsBufferedOnOpen()
{
    SqlQuery q(&connection_);
    q.setReadOnly(true);
    q.setSql(QStringLiteral("select ID, N, M from T order by ID"));
    q.open();
    // Known before any row is visited, with no read transaction left on the connection.
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.recNo(), 1);
    // All rows are fetched during open, so no transaction is left running on the connection once
    // it returns.
    QVERIFY(!connection_.inTransaction());
    SqlQuery probe(&connection_);
    probe.setSql(QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = current_connection"));
    probe.open();
    QCOMPARE(probe.field(0)->asInteger(), 1); // the probe's own

    QList<double> values;
    for (q.first(); !q.eof(); q.next())
        values << q.fieldByName(QStringLiteral("n"))->asFloat();
    // Row 2 has no N, so its NULL reads as 0.0 in the middle position.
    QCOMPARE(values, (QList<double>{12.5, 0.0, -2.5}));
    q.first();
    QCOMPARE(q.fieldByName(QStringLiteral("M"))->asString(), QStringLiteral("memo 메모"));
    QCOMPARE(q.fieldByName(QStringLiteral("N"))->asInteger(), 12); // half to even

    // Reopening the same statement keeps the fields, so held pointers stay good.
    Field *id = q.fieldByName(QStringLiteral("ID"));
    // close empties the rows, so recordCount is 0, but the Field objects remain. After the next
    // open, last() moves to row 3 and the held pointer shows its ID.
    q.close();
    QCOMPARE(q.recordCount(), 0);
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")), id);
    q.last();
    QCOMPARE(id->asInteger(), 3);
}

void TestSqlQuery::paramsBindAndNull()
{
    SqlQuery ins(&connection_);
    ins.setSql(QStringLiteral("insert into T (ID, V, N) values (:ID, :V, :N)"));
    // addParam returns the parameter by reference, so its value can be set in the same statement.
    ins.addParam(QStringLiteral("ID"), ftInteger).value = 10;
    // The quote and semicolon go through binding, not into the SQL text, so nothing is doubled.
    ins.addParam(QStringLiteral("V"), ftString).value = QStringLiteral("it's; ok");
    ins.addParam(QStringLiteral("N"), ftFloat); // NULL
    ins.execSQL();
    QCOMPARE(ins.rowsAffected(), 1);
    // Parameter names match regardless of case. V keeps its earlier value, so row 11 gets the same
    // text, with N now 1.75.
    ins.paramByName(QStringLiteral("id")).value = 11;
    ins.paramByName(QStringLiteral("n")).value = 1.75;
    ins.execSQL();

    SqlQuery sel(&connection_);
    sel.setSql(QStringLiteral("select ID, V, N from T where ID >= :LOW order by ID"));
    sel.addParam(QStringLiteral("LOW"), ftInteger).value = 10;
    sel.open();
    QCOMPARE(sel.recordCount(), 2);
    QCOMPARE(sel.fieldByName(QStringLiteral("V"))->asString(), QStringLiteral("it's; ok"));
    // Row 10 was inserted with N unbound, so it reads as NULL.
    QVERIFY(sel.fieldByName(QStringLiteral("N"))->isNull());
    sel.next();
    QCOMPARE(sel.fieldByName(QStringLiteral("N"))->asFloat(), 1.75);

    QCOMPARE(raised([&] { sel.paramByName(QStringLiteral("NOPE")); }).className(), QStringLiteral("EDatabaseError"));
    // Leaves T with its three script rows for the tests that follow.
    connection_.execute(QStringLiteral("delete from T where ID >= 10"));
}

void TestSqlQuery::binaryBlobAsBytes()
{
    SqlQuery q(&connection_);
    q.setSql(QStringLiteral("select P, ID from BL order by ID"));
    q.open();
    // p is kept across next(), so each read shows the value of the current row.
    Field *p = q.field(0);
    QCOMPARE(int(p->dataType()), int(ftBlob));
    // Every byte as stored: a zero, high bytes and line ends are not text.
    QCOMPARE(p->asBytes(),
             QByteArray("\x00\xff"
                        "A\r\n",
                        5));
    q.next();
    QVERIFY(p->isNull());
    // The NULL blob of row 2 gives an empty array, not an error.
    QCOMPARE(p->asBytes(), QByteArray());
    // Asking the integer ID column for bytes is refused.
    QCOMPARE(raised([&] { q.field(1)->asBytes(); }).className(), QStringLiteral("EDatabaseError"));
}

void TestSqlQuery::rowsAffectedKeptAfterClose()
{
    SqlQuery q(&connection_);
    q.setSql(QStringLiteral("update T set S = S where ID <= 3"));
    q.execSQL();
    // Rows 1 to 3 match, because rows 10 and 11 were already deleted.
    QCOMPARE(q.rowsAffected(), 3);
    q.close();
    QCOMPARE(q.rowsAffected(), 3);
    QVERIFY(!q.active());
}

void TestSqlQuery::failures()
{
    // No connection is set, so open fails in the query layer with EDatabaseError.
    SqlQuery q;
    q.setSql(QStringLiteral("select 1 from rdb$database"));
    QCOMPARE(raised([&] { q.open(); }).className(), QStringLiteral("EDatabaseError"));

    q.setConnection(&connection_);
    q.setSql(QStringLiteral("select * from NO_SUCH_TABLE"));
    // The server's failure comes through as EZSQLException with its code. The failed open leaves
    // neither an active query nor a transaction behind.
    const DbError e = raised([&] { q.open(); });
    QCOMPARE(e.code(), -204);
    QCOMPARE(e.className(), QStringLiteral("EZSQLException"));
    QVERIFY(!q.active());
    QVERIFY(!connection_.inTransaction());

    // A statement without a result set cannot be opened.
    q.setSql(QStringLiteral("update T set S = S where ID = 0"));
    const DbError noResult = raised([&] { q.open(); });
    QCOMPARE(noResult.message(), QStringLiteral("Can not open a Resultset."));
    // The refusal carries a fixed message and code 0, and the query stays inactive.
    QCOMPARE(noResult.code(), 0);
    QVERIFY(!q.active());
}

QTEST_GUILESS_MAIN(TestSqlQuery)
#include "tst_sqlquery.moc"
