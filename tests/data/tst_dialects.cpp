// The four SQL dialects and the query helpers. Statement texts are checked on a recording data
// module (no SQL Server or MS Access can run here; the MySQL texts also run in
// tst_dialect_mysql); the Firebird dialect's answers are checked on real embedded databases.

#include "app/uDMTemp.h"
#include "data/uCommDBFirebird.h"
#include "data/uCommDBMDB.h"
#include "data/uCommDBMySQL.h"
#include "data/uCommDBSqlServer.h"
#include "platform/core/DateTime.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {

// Any name other than firebird, sqlserver or mysql yields the MDB dialect, so the rows use "mdb"
// for it. Each dialect is built on the given data module, and the tests declare that module first
// so that it is destroyed after the dialect.
std::unique_ptr<TCommDB> makeDialect(const QString &name, ICommDMBase *dm)
{
    if (name == QLatin1String("firebird"))
        return std::make_unique<TCommDBFirebird>(dm);
    if (name == QLatin1String("sqlserver"))
        return std::make_unique<TCommDBSqlServer>(dm);
    if (name == QLatin1String("mysql"))
        return std::make_unique<TCommDBMySQL>(dm);
    return std::make_unique<TCommDBMDB>(dm);
}

using Operation = std::function<void(TCommDB &, SqlQuery &)>;

// The dialect operations with fixed arguments, by name.
Operation operation(const QString &name)
{
    // Built once, on the first call. Each entry runs one dialect method with fixed arguments whose
    // traces show in the statement texts; an unknown name gives an empty function, which
    // statementTexts rejects with QVERIFY(run).
    static const QMap<QString, Operation> operations{
        {QStringLiteral("GetGenerator"), [](TCommDB &d, SqlQuery &q) { d.GetGenerator(q, QStringLiteral("G"), 1); }},
        {QStringLiteral("SetGenerator"), [](TCommDB &d, SqlQuery &q) { d.SetGenerator(q, QStringLiteral("G"), 5); }},
        {QStringLiteral("GetMaxIntValue"),
         [](TCommDB &d, SqlQuery &q) { d.GetMaxIntValue(q, QStringLiteral("T"), QStringLiteral("F"), 7, QString()); }},
        {QStringLiteral("GetMaxIntValue where"),
         [](TCommDB &d, SqlQuery &q) {
             // A negative default is written into the COALESCE as is: -7.
             d.GetMaxIntValue(q, QStringLiteral("T"), QStringLiteral("F"), -7, QStringLiteral("A=1"));
         }},
        {QStringLiteral("GetNextIntValue"),
         [](TCommDB &d, SqlQuery &q) {
             // The next-value methods coalesce to default - 1 and then add one, so this default of
             // 100 shows up as 99 in the SQL.
             d.GetNextIntValue(q, QStringLiteral("T"), QStringLiteral("F"), 100, QString());
         }},
        {QStringLiteral("GetMaxInt64Value"),
         [](TCommDB &d, SqlQuery &q) {
             // A default beyond 32 bits, which the 64-bit texts must carry whole.
             d.GetMaxInt64Value(q, QStringLiteral("T"), QStringLiteral("F"), 5000000000LL, QString());
         }},
        {QStringLiteral("GetNextInt64Value where"),
         [](TCommDB &d, SqlQuery &q) {
             // A default of 1 appears as 0 in the text, for the same default - 1 reason.
             d.GetNextInt64Value(q, QStringLiteral("T"), QStringLiteral("F"), 1, QStringLiteral("K = 'a'"));
         }},
        {QStringLiteral("GetTableSchema"),
         [](TCommDB &d, SqlQuery &q) {
             RCommTableSchema schema;
             // The quote in the name shows that the table name goes into the catalogue query as a
             // literal with the quote doubled: 'T''1'.
             d.GetTableSchema(q, QStringLiteral("T'1"), schema, false);
         }},
        {QStringLiteral("ExistTable"),
         [](TCommDB &d, SqlQuery &q) { d.ExistTable(q, QStringLiteral("D_CHIT'MASTER")); }},
        {QStringLiteral("GetTablenameList"),
         [](TCommDB &d, SqlQuery &q) {
             RCommTablenameList names;
             d.GetTablenameList(q, names);
         }},
        {QStringLiteral("MoveFieldAfter"),
         [](TCommDB &d, SqlQuery &q) {
             // Asks for field B to be placed after field A in table T.
             d.MoveFieldAfter(q, QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("A"));
         }},
        {QStringLiteral("SetNullIfBlank"),
         [](TCommDB &d, SqlQuery &q) { d.SetNullIfBlank(q, QStringLiteral("T"), QStringLiteral("F")); }},
        {QStringLiteral("GetPrimaryKeyName"),
         [](TCommDB &d, SqlQuery &q) { d.GetPrimaryKeyName(q, QStringLiteral("d_chit")); }},
        {QStringLiteral("AlterFieldToNotNull"),
         [](TCommDB &d, SqlQuery &q) { d.AlterFieldToNotNull(q, QStringLiteral("t"), QStringLiteral("f")); }},
        {QStringLiteral("AlterFieldToNull"),
         [](TCommDB &d, SqlQuery &q) { d.AlterFieldToNull(q, QStringLiteral("t"), QStringLiteral("f")); }},
    };
    // QMap::value returns a default-constructed, empty std::function for a name that is not in the
    // map.
    return operations.value(name);
}

// Extra objects run into the shared file after the branch schema: T_PLAIN for primary key and NOT
// NULL checks, T_SCHEMA for the schema reader, T_SEQ for next values, T_MOVE for field order,
// T_TEXT for Korean text and G_NO for generators.
const char *const kCatalogueSchema = R"(
create table T_PLAIN (A integer, B varchar(10));
create table T_SCHEMA (NAME varchar(12) not null, QTY integer, PRICE numeric(15,2), MEMO blob sub_type text,
                       KIND char(3), constraint PK_T_SCHEMA primary key (NAME));
create table T_SEQ (ID integer, BIG bigint, TAG varchar(3));
create table T_MOVE (A integer, B integer, C integer, D integer);
create table T_TEXT (K varchar(10), V varchar(40));
create generator G_NO;
)";

// 2024-03-05 13:45:07.123
TDateTime sampleTime()
{
    // Its 123 milliseconds show up as .1230 in the milli texts below.
    return encodeDateTime(2024, 3, 5, 13, 45, 7, 123);
}

} // namespace

// Each slot ending in _data feeds the slot of the same name one row at a time. The text tests need
// no database, while the firebird slots share the file made in initTestCase.
class TestDialects : public QObject
{
    Q_OBJECT

private slots:
    void statementTexts_data();
    void statementTexts();
    void refusals_data();
    void refusals();
    void pingTexts();
    void dateTexts_data();
    void dateTexts();
    void caseSQL_data();
    void caseSQL();
    void nextValueCode_data();
    void nextValueCode();
    void answersRead();
    void classifiers_data();
    void classifiers();
    void fieldHelpers();
    void valueFromTable();

    // One database file for the Firebird tests (each uses tables of its own): making one takes
    // seconds.
    void initTestCase();
    void firebirdCatalogue();
    void firebirdNextValues();
    void firebirdNotNull();
    void firebirdMoveFieldAfter();
    void firebirdKoreanAndGenerators();

private:
    // Creates and owns the database file. fdb_ holds its path and is empty when creation or the
    // extra script failed; fdbError_ then holds the reason that each Firebird test reports.
    TestDatabase files_;
    QString fdb_;
    QString fdbError_;
};

// Failures are stored rather than raised: a failing initTestCase would stop every test function,
// so the text tests run regardless and only the Firebird tests fail, with the stored error.
void TestDialects::initTestCase()
{
    // The file is built from the branch fixture schema, which supplies tables such as D_CHITMASTER
    // that firebirdCatalogue looks for.
    fdb_ = files_.create(QStringLiteral("dialect.fdb"), fixturePath(QStringLiteral("branch/schema.sql")));
    if (fdb_.isEmpty()) {
        fdbError_ = files_.lastError();
    } else if (!TestDatabase::runScript(fdb_, QString::fromUtf8(kCatalogueSchema), &fdbError_)) {
        fdb_.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Texts on the recording data module

void TestDialects::statementTexts_data()
{
    // Each row gives the dialect name for makeDialect, the operation name for operation(), and the
    // one SQL text that operation must send.
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("sql");

    // The common front of the Firebird schema query. The row below appends the quoted table name
    // and the ORDER BY, and the whole text is compared, spacing included.
    const QString schema = QStringLiteral(
        "SELECT COALESCE(r.RDB$FIELD_NAME,'') AS field_name, CASE COALESCE(f.RDB$FIELD_TYPE,0) WHEN 261 THEN 'BLOB' "
        "WHEN 14  THEN 'CHAR' WHEN 40  THEN 'CSTRING' WHEN 11  THEN 'D_FLOAT' WHEN 27  THEN 'DOUBLE' WHEN 10  THEN "
        "'FLOAT' WHEN 16  THEN 'INT64' WHEN 8   THEN 'INTEGER' WHEN 9   THEN 'QUAD' WHEN 7   THEN 'SMALLINT' WHEN 12  "
        "THEN 'DATE' WHEN 13  THEN 'TIME' WHEN 35  THEN 'TIMESTAMP' WHEN 37  THEN 'VARCHAR' ELSE          'UNKNOWN' "
        "END "
        "AS field_type, COALESCE(r.RDB$NULL_FLAG,0) AS field_null, COALESCE(f.RDB$FIELD_LENGTH,0) AS field_length, "
        "COALESCE(f.RDB$FIELD_SCALE,0)  AS field_scale, COALESCE(f.RDB$CHARACTER_LENGTH,0) AS field_char_length   "
        "FROM RDB$RELATION_FIELDS r LEFT JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME WHERE "
        "r.RDB$RELATION_NAME = ");

    // The generator is read and stepped in one SELECT from the one-row RDB$DATABASE table.
    QTest::newRow("fb GetGenerator") << "firebird"
                                     << "GetGenerator"
                                     << "SELECT GEN_ID ( G, 1 ) FROM RDB$DATABASE";
    QTest::newRow("fb SetGenerator") << "firebird"
                                     << "SetGenerator"
                                     << "SET GENERATOR  G TO 5 ";
    QTest::newRow("fb max") << "firebird"
                            << "GetMaxIntValue"
                            << "SELECT COALESCE(MAX(CAST(F AS INTEGER)),7) FROM T ";
    QTest::newRow("fb max where") << "firebird"
                                  << "GetMaxIntValue where"
                                  << "SELECT COALESCE(MAX(CAST(F AS INTEGER)),-7) FROM T WHERE A=1";
    QTest::newRow("fb next") << "firebird"
                             << "GetNextIntValue"
                             << "SELECT COALESCE(MAX(CAST(F AS INTEGER)),99) FROM T ";
    QTest::newRow("fb max64") << "firebird"
                              << "GetMaxInt64Value"
                              << "SELECT COALESCE(MAX(CAST(F AS BIGINT)),5000000000) FROM T ";
    QTest::newRow("fb next64 where") << "firebird"
                                     << "GetNextInt64Value where"
                                     << "SELECT COALESCE(MAX(CAST(F AS BIGINT)),0) FROM T WHERE K = 'a'";
    QTest::newRow("fb schema") << "firebird"
                               << "GetTableSchema" << schema + "'T''1' ORDER BY RDB$FIELD_POSITION ";
    // The table name is placed as given, with its quote doubled; system relations and views are
    // left out.
    QTest::newRow("fb exist")
        << "firebird"
        << "ExistTable"
        << "SELECT FIRST 1 RDB$RELATION_NAME   FROM RDB$RELATION_FIELDS  WHERE RDB$SYSTEM_FLAG = 0  "
           "  AND RDB$VIEW_CONTEXT IS NULL    AND RDB$RELATION_NAME = 'D_CHIT''MASTER'";
    // Sorted by name; firebirdCatalogue checks that the real list comes back sorted.
    QTest::newRow("fb list")
        << "firebird"
        << "GetTablenameList"
        << "SELECT DISTINCT RDB$RELATION_NAME  FROM RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG=0   AND "
           "RDB$VIEW_CONTEXT IS NULL ORDER BY RDB$RELATION_NAME";
    // Only the type test is sent: the CASE yields 1 for the listed field types and 0 otherwise,
    // and firebirdCatalogue shows which real fields give true.
    QTest::newRow("fb null if blank")
        << "firebird"
        << "SetNullIfBlank"
        << "SELECT CASE WHEN f.RDB$FIELD_TYPE in (261,11,27,10,16,8,9,7,12,13,35) THEN 1 ELSE 0 END AS FLAG   FROM "
           "RDB$RELATION_FIELDS r LEFT JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME WHERE "
           "r.RDB$RELATION_NAME = 'T'   AND r.RDB$FIELD_NAME = 'F' ";
    // The name was passed as d_chit and appears upper-cased here, while ExistTable keeps the name
    // as given.
    QTest::newRow("fb pk") << "firebird"
                           << "GetPrimaryKeyName"
                           << "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = "
                              "'D_CHIT' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ";

    // SQL Server shares the Firebird maximum texts, but its catalogue texts use
    // INFORMATION_SCHEMA.
    QTest::newRow("mssql max") << "sqlserver"
                               << "GetMaxIntValue"
                               << "SELECT COALESCE(MAX(CAST(F AS INTEGER)),7) FROM T ";
    QTest::newRow("mssql max64") << "sqlserver"
                                 << "GetMaxInt64Value"
                                 << "SELECT COALESCE(MAX(CAST(F AS BIGINT)),5000000000) FROM T ";
    QTest::newRow("mssql exist")
        << "sqlserver"
        << "ExistTable"
        << "SELECT TOP 1 TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' "
           "AND TABLE_NAME = 'D_CHIT''MASTER' ";
    QTest::newRow("mssql list") << "sqlserver"
                                << "GetTablenameList"
                                << "SELECT DISTINCT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = "
                                   "'BASE TABLE' ORDER BY TABLE_NAME ";

    // MySQL casts to UNSIGNED for 32-bit maximums and to DECIMAL(20) for 64-bit ones.
    QTest::newRow("mysql max") << "mysql"
                               << "GetMaxIntValue"
                               << "SELECT COALESCE(MAX(CAST(F AS UNSIGNED)),7) FROM T ";
    QTest::newRow("mysql next64 where") << "mysql"
                                        << "GetNextInt64Value where"
                                        << "SELECT COALESCE(MAX(CAST(F AS DECIMAL(20))),0) FROM T WHERE K = 'a'";
    // TABLE_SCHEMA comes from the connection's database, set to sh'op in statementTexts, with the
    // quote doubled.
    QTest::newRow("mysql exist")
        << "mysql"
        << "ExistTable"
        << "SELECT TABLE_NAME FROM Information_schema.tables  WHERE TABLE_SCHEMA = 'sh''op' AND "
           "TABLE_NAME = 'D_CHIT''MASTER' LIMIT 1 ";
    QTest::newRow("mysql list") << "mysql"
                                << "GetTablenameList"
                                << "SELECT DISTINCT TABLE_NAME FROM Information_schema.tables  WHERE TABLE_SCHEMA = "
                                   "'sh''op' ORDER BY TABLE_NAME ";

    // No COALESCE here, so the MDB text carries no default; answersRead shows that the default is
    // applied when the maximum comes back NULL.
    QTest::newRow("mdb max") << "mdb"
                             << "GetMaxIntValue"
                             << "SELECT MAX(CLng(F)) FROM T ";
    QTest::newRow("mdb max where") << "mdb"
                                   << "GetMaxIntValue where"
                                   << "SELECT MAX(CLng(F)) FROM T WHERE A=1";
    // The 64-bit maximum is read through CDbl.
    QTest::newRow("mdb max64") << "mdb"
                               << "GetMaxInt64Value"
                               << "SELECT MAX(CDbl(F)) FROM T ";
    QTest::newRow("mdb exist") << "mdb"
                               << "ExistTable"
                               << "SELECT TOP 1 NAME FROM MSysObjects WHERE NAME = 'D_CHIT''MASTER' AND TYPE = 1 ";
    // System objects are left out with the Access wildcard * in LIKE.
    QTest::newRow("mdb list")
        << "mdb"
        << "GetTablenameList"
        << "SELECT DISTINCT NAME FROM MSysObjects WHERE TYPE = 1 AND NAME NOT LIKE 'MSys*' ORDER BY "
           "NAME ";
}

// A fresh recording data module per row, so the SQL list holds only what this one operation sent.
void TestDialects::statementTexts()
{
    QFETCH(QString, dialect);
    QFETCH(QString, op);
    QFETCH(QString, sql);

    // FakeDataModule records each SQL text it runs in sqls.
    FakeDataModule dm;
    // The quote in the database name tests quoting in the MySQL catalogue texts.
    dm.connection.setDatabase(QStringLiteral("sh'op"));
    // Every query reads one row holding 1, and statements run without rows report one affected
    // row, so each operation gets an answer it can read.
    dm.connection.answer = [](const QString &, DbConnection::FetchMode mode) {
        DbResult r = FakeConnection::column(QStringLiteral("GEN_ID"), QMetaType(QMetaType::Int), {1});
        if (mode == DbConnection::FetchMode::NoRows)
            r.rowsAffected = 1;
        return r;
    };
    const auto d = makeDialect(dialect, &dm);
    SqlQuery q;
    const Operation run = operation(op);
    QVERIFY(run);
    run(*d, q);
    // Exactly one statement per operation, compared character for character, trailing blanks
    // included.
    QCOMPARE(dm.sqls, QStringList{sql});
}

void TestDialects::refusals_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("message");

    // Operations that SQL Server, MDB and MySQL all refuse.
    const QStringList refused{QStringLiteral("GetTableSchema"),      QStringLiteral("MoveFieldAfter"),
                              QStringLiteral("SetNullIfBlank"),      QStringLiteral("GetPrimaryKeyName"),
                              QStringLiteral("AlterFieldToNotNull"), QStringLiteral("AlterFieldToNull")};
    // SQL Server and MDB also refuse generators, with the same not-supported message; each message
    // names the dialect class and the operation.
    for (const QString &op : refused + QStringList{QStringLiteral("GetGenerator"), QStringLiteral("SetGenerator")}) {
        QTest::addRow("sqlserver %s", qPrintable(op))
            << "sqlserver" << op << QStringLiteral("TCommDBSqlServer.%1: SQL Server is not supported...").arg(op);
        QTest::addRow("mdb %s", qPrintable(op))
            << "mdb" << op << QStringLiteral("TCommDBMDB.%1: MDB is not supported...").arg(op);
    }
    for (const QString &op : refused)
        QTest::addRow("mysql %s", qPrintable(op))
            << "mysql" << op << QStringLiteral("TCommDBMySQL.%1: MySQL is not supported...").arg(op);
    // MySQL refuses generators with a message of its own.
    QTest::newRow("mysql GetGenerator") << "mysql"
                                        << "GetGenerator"
                                        << "TCommDBMySQL.GetGenerator: Use only on Firebird.";
    QTest::newRow("mysql SetGenerator") << "mysql"
                                        << "SetGenerator"
                                        << "TCommDBMySQL.SetGenerator: Use only on Firebird.";
}

// Opens the caller's query first, so the test can show that a refusal leaves that query's SQL,
// open state and row as they were.
void TestDialects::refusals()
{
    QFETCH(QString, dialect);
    QFETCH(QString, op);
    QFETCH(QString, message);

    TestEnvironment env; // a log entry would show up there
    FakeDataModule dm;
    // Two rows, so the caller's query can be left on its second row.
    dm.connection.answer = [](const QString &, DbConnection::FetchMode) {
        return FakeConnection::column(QStringLiteral("X"), QMetaType(QMetaType::Int), {41, 42});
    };
    const auto d = makeDialect(dialect, &dm);
    SqlQuery q;
    // Opens the caller's query and steps it to row 2, which the checks below expect to find
    // unchanged.
    dm.RunSQL(q, QStringLiteral("select X from T"));
    q.next();
    // Cleared so that only statements sent by the refused operation would remain.
    dm.sqls.clear();

    // raisedBy catches what the call throws; QVERIFY(e) fails if nothing was thrown.
    const auto e = raisedBy([&] { operation(op)(*d, q); });
    QVERIFY(e);
    // A plain Exception, and the next check confirms that no SQL was sent.
    QCOMPARE(e->className(), QStringLiteral("Exception"));
    QCOMPARE(e->message(), message);
    QVERIFY(dm.sqls.isEmpty());
    // The caller's query is untouched: still open on its result and row.
    QVERIFY(q.active());
    QCOMPARE(q.sql(), QStringLiteral("select X from T"));
    QCOMPARE(q.recNo(), 2);
    // A refusal writes nothing to the log.
    QVERIFY(env.readTodayLog().isEmpty());
}

// Only the Firebird text needs FROM rdb$database, and MySQL and MDB share select Now(). GetPingSQL
// sends no query, so the data module needs no answer.
void TestDialects::pingTexts()
{
    FakeDataModule dm;
    QCOMPARE(makeDialect(QStringLiteral("firebird"), &dm)->GetPingSQL(),
             QStringLiteral("select CAST(current_timestamp as varchar(30)) from rdb$database"));
    QCOMPARE(makeDialect(QStringLiteral("sqlserver"), &dm)->GetPingSQL(),
             QStringLiteral("select CAST(current_timestamp as varchar(30))"));
    QCOMPARE(makeDialect(QStringLiteral("mysql"), &dm)->GetPingSQL(), QStringLiteral("select Now()"));
    QCOMPARE(makeDialect(QStringLiteral("mdb"), &dm)->GetPingSQL(), QStringLiteral("select Now()"));
}

// The op column holds the method name and then, after a space, the format argument for the methods
// that take one.
void TestDialects::dateTexts_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");

    // The Firebird dialect writes dashes even when the format asks for slashes.
    QTest::newRow("date") << "firebird"
                          << "ToDateString YYYY/MM/DD"
                          << "2024-03-05";
    QTest::newRow("time") << "firebird"
                          << "ToTimeString hh:nn"
                          << "13:45";
    // Milliseconds are written with four fractional digits.
    QTest::newRow("time milli") << "firebird"
                                << "ToTimeMilliString"
                                << "13:45:07.1230";
    QTest::newRow("date time") << "sqlserver"
                               << "ToDateTimeString"
                               << "2024-03-05 13:45:07";
    QTest::newRow("date time milli") << "mysql"
                                     << "ToDateTimeMilliString"
                                     << "2024-03-05 13:45:07.1230";
    // The quoted variants wrap the plain text in single quotes.
    QTest::newRow("quoted date") << "firebird"
                                 << "ToDateQuotedString YYYY-MM-DD"
                                 << "'2024-03-05'";
    QTest::newRow("quoted time milli") << "firebird"
                                       << "ToTimeMilliQuotedString"
                                       << "'13:45:07.1230'";
    QTest::newRow("quoted date time milli") << "mysql"
                                            << "ToDateTimeMilliQuotedString"
                                            << "'2024-03-05 13:45:07.1230'";

    // MDB wraps every date and time in # instead of quotes, puts dots between the time fields, and
    // gives the same text for plain and quoted forms.
    QTest::newRow("mdb date") << "mdb"
                              << "ToDateString YYYY-MM-DD"
                              << "#2024-03-05#";
    QTest::newRow("mdb time") << "mdb"
                              << "ToTimeString hh.nn.ss"
                              << "#13.45.07#";
    // MDB drops the milliseconds, so the milli forms equal the plain ones.
    QTest::newRow("mdb time milli") << "mdb"
                                    << "ToTimeMilliString"
                                    << "#13.45.07#";
    QTest::newRow("mdb date time") << "mdb"
                                   << "ToDateTimeString"
                                   << "#2024-03-05 13.45.07#";
    QTest::newRow("mdb date time milli") << "mdb"
                                         << "ToDateTimeMilliString"
                                         << "#2024-03-05 13.45.07#";
    QTest::newRow("mdb quoted date") << "mdb"
                                     << "ToDateQuotedString YYYY-MM-DD"
                                     << "#2024-03-05#";
    QTest::newRow("mdb quoted time") << "mdb"
                                     << "ToTimeQuotedString hh.nn.ss"
                                     << "#13.45.07#";
    QTest::newRow("mdb quoted time milli") << "mdb"
                                           << "ToTimeMilliQuotedString"
                                           << "#13.45.07#";
    QTest::newRow("mdb quoted date time") << "mdb"
                                          << "ToDateTimeQuotedString"
                                          << "#2024-03-05 13.45.07#";
    QTest::newRow("mdb quoted date time milli") << "mdb"
                                                << "ToDateTimeMilliQuotedString"
                                                << "#2024-03-05 13.45.07#";
}

void TestDialects::dateTexts()
{
    QFETCH(QString, dialect);
    QFETCH(QString, op);
    QFETCH(QString, text);

    FakeDataModule dm;
    const auto d = makeDialect(dialect, &dm);
    const TDateTime t = sampleTime();
    // The first word picks the method; the rest of the text is the format, and it is empty when
    // there is no space.
    const QString name = op.section(QLatin1Char(' '), 0, 0);
    const QString format = op.section(QLatin1Char(' '), 1);
    // Each lambda captures d, t and format by reference; only the one named by the row is called.
    const QMap<QString, std::function<QString()>> ops{
        {QStringLiteral("ToDateString"), [&] { return d->ToDateString(t, format); }},
        {QStringLiteral("ToTimeString"), [&] { return d->ToTimeString(t, format); }},
        {QStringLiteral("ToTimeMilliString"), [&] { return d->ToTimeMilliString(t); }},
        {QStringLiteral("ToDateTimeString"), [&] { return d->ToDateTimeString(t); }},
        {QStringLiteral("ToDateTimeMilliString"), [&] { return d->ToDateTimeMilliString(t); }},
        {QStringLiteral("ToDateQuotedString"), [&] { return d->ToDateQuotedString(t, format); }},
        {QStringLiteral("ToTimeQuotedString"), [&] { return d->ToTimeQuotedString(t, format); }},
        {QStringLiteral("ToTimeMilliQuotedString"), [&] { return d->ToTimeMilliQuotedString(t); }},
        {QStringLiteral("ToDateTimeQuotedString"), [&] { return d->ToDateTimeQuotedString(t); }},
        {QStringLiteral("ToDateTimeMilliQuotedString"), [&] { return d->ToDateTimeMilliQuotedString(t); }},
    };
    // Guards against an op name with no entry, which would call an empty function.
    QVERIFY(ops.contains(name));
    QCOMPARE(ops.value(name)(), text);
}

void TestDialects::caseSQL_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<bool>("keyQuote");
    QTest::addColumn<bool>("valueQuote");
    QTest::addColumn<QString>("text");

    // pairs takes the first 0, 1 or 2 of the pairs 1/A and 2/B; keyQuote quotes the keys, and
    // valueQuote quotes the values and the default X.
    QTest::newRow("case") << "firebird" << 2 << false << true
                          << "CASE KIND WHEN 1 THEN 'A' WHEN 2 THEN 'B' ELSE 'X' END ";
    // The keys are quoted but the values are not, so the default appears bare as X.
    QTest::newRow("case keys quoted") << "mysql" << 1 << true << false << "CASE KIND WHEN '1' THEN A ELSE X END ";
    // With no pairs only the default is written, still quoted and followed by a blank.
    QTest::newRow("empty") << "firebird" << 0 << false << true << "'X' ";
    // MDB writes SWITCH with condition/value pairs, and its default branch becomes the condition
    // KIND = KIND.
    QTest::newRow("switch") << "mdb" << 2 << false << true
                            << "SWITCH ( KIND = 1, 'A', KIND = 2, 'B', KIND = KIND, 'X' ) ";
    QTest::newRow("switch empty") << "mdb" << 0 << false << true << "'X' ";
}

void TestDialects::caseSQL()
{
    QFETCH(QString, dialect);
    QFETCH(int, pairs);
    QFETCH(bool, keyQuote);
    QFETCH(bool, valueQuote);
    QFETCH(QString, text);

    FakeDataModule dm;
    TCommStringPairArray array{{QStringLiteral("1"), QStringLiteral("A")}, {QStringLiteral("2"), QStringLiteral("B")}};
    // mid keeps the first pairs entries; 0 leaves the array empty.
    array = array.mid(0, pairs);
    QCOMPARE(
        makeDialect(dialect, &dm)->CaseSQL(array, QStringLiteral("KIND"), keyQuote, valueQuote, QStringLiteral("X")),
        text);
}

// The code is the next value written with length digits: zero-padded when it is shorter, and cut
// to its last length digits when it is longer.
void TestDialects::nextValueCode_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("length");
    QTest::addColumn<qint64>("next");
    QTest::addColumn<QString>("code");

    QTest::newRow("padded") << false << 5 << qint64(42) << "00042";
    // 123456 has six digits, and length 5 keeps the last five: 23456.
    QTest::newRow("wraps") << false << 5 << qint64(123456) << "23456";
    QTest::newRow("wraps 3") << false << 3 << qint64(1234) << "234";
    // The minus sign goes before the padded digits and does not count toward the length.
    QTest::newRow("negative") << false << 5 << qint64(-42) << "-00042";
    // Length 0 still yields 0, while a negative length yields an empty string.
    QTest::newRow("length 0") << false << 0 << qint64(42) << "0";
    QTest::newRow("length -1") << false << -1 << qint64(42) << "";
    // A length above 9 for the 32-bit method only pads: 2147483647 gets two leading zeros.
    QTest::newRow("32-bit above 9 pads only") << false << 12 << qint64(2147483647) << "002147483647";
    QTest::newRow("64-bit wraps") << true << 10 << qint64(12345678901LL) << "2345678901";
    // The 64-bit method only pads above length 18: INT64_MAX has 19 digits and gets one zero for
    // length 20.
    QTest::newRow("64-bit above 18 pads only") << true << 20 << qint64(9223372036854775807LL) << "09223372036854775807";
}

void TestDialects::nextValueCode()
{
    QFETCH(bool, wide);
    QFETCH(int, length);
    QFETCH(qint64, next);
    QFETCH(QString, code);

    FakeDataModule dm;
    // The maximum query answers next - 1.
    dm.connection.answer = [&](const QString &, DbConnection::FetchMode) {
        return FakeConnection::column(QStringLiteral("COALESCE"), QMetaType(QMetaType::LongLong), {next - 1});
    };
    // Every row uses the Firebird dialect; because the maximum query is answered, the default 1
    // never shows.
    TCommDBFirebird d(&dm);
    SqlQuery q;
    // wide selects the 64-bit variant.
    const QString result = wide
        ? d.GetNextInt64ValueStr(q, length, QStringLiteral("T"), QStringLiteral("F"), 1, QString())
        : d.GetNextIntValueStr(q, length, QStringLiteral("T"), QStringLiteral("F"), 1, QString());
    QCOMPARE(result, code);
}

void TestDialects::answersRead()
{
    FakeDataModule dm;
    SqlQuery q;
    TCommDBFirebird fb(&dm);
    TCommDBMDB mdb(&dm);

    // A NULL maximum (MS Access: MAX over no row) and no row at all give the default.
    dm.connection.answer = [](const QString &, DbConnection::FetchMode) {
        return FakeConnection::column(QStringLiteral("M"), QMetaType(QMetaType::Int), {QVariant()});
    };
    // The default comes back as is, 10, not 11.
    QCOMPARE(mdb.GetNextIntValue(q, QStringLiteral("T"), QStringLiteral("F"), 10, QString()), 10);
    QCOMPARE(mdb.GetMaxInt64Value(q, QStringLiteral("T"), QStringLiteral("F"), -3, QString()), -3);
    dm.connection.answer = [](const QString &, DbConnection::FetchMode) {
        // A result with no rows at all.
        return FakeConnection::column(QStringLiteral("M"), QMetaType(QMetaType::Int), {});
    };
    // With no row, Firebird returns the default as well.
    QCOMPARE(fb.GetMaxIntValue(q, QStringLiteral("T"), QStringLiteral("F"), 8, QString()), 8);
    QVERIFY(!fb.ExistTable(q, QStringLiteral("T")));
    // The stale entry shows that the list is emptied on failure.
    RCommTablenameList names{QStringLiteral("stale")};
    QVERIFY(!fb.GetTablenameList(q, names));
    QVERIFY(names.isEmpty());
    // No primary key row gives an empty name.
    QCOMPARE(fb.GetPrimaryKeyName(q, QStringLiteral("T")), QString());
    // No flag row reads as false.
    QVERIFY(!fb.SetNullIfBlank(q, QStringLiteral("T"), QStringLiteral("F")));

    // A generator query without a row raises with the data module's title.
    const auto e = raisedBy([&] { fb.GetGenerator(q, QStringLiteral("G_X"), 1); });
    QVERIFY(e);
    // The message names the generator, and its prefix differs from the refusals, which carry the
    // dialect class.
    QCOMPARE(e->message(), QStringLiteral("TFakeDM.GetGenerator: Cannot get value from generator G_X."));

    // A maximum beyond 32 bits does not wrap into the 32-bit result: the default comes back.
    dm.connection.answer = [](const QString &, DbConnection::FetchMode) {
        return FakeConnection::column(QStringLiteral("M"), QMetaType(QMetaType::LongLong), {qint64(5000000000LL)});
    };
    // 5000000000 does not fit the 32-bit result, so the 32-bit method returns its default 8 while
    // the 64-bit method returns the value itself.
    QCOMPARE(fb.GetMaxIntValue(q, QStringLiteral("T"), QStringLiteral("F"), 8, QString()), 8);
    QCOMPARE(fb.GetMaxInt64Value(q, QStringLiteral("T"), QStringLiteral("F"), 8, QString()), 5000000000LL);

    // Padded catalogue names come back trimmed, in row order.
    dm.connection.answer = [](const QString &, DbConnection::FetchMode) {
        return FakeConnection::column(QStringLiteral("RDB$RELATION_NAME"), QMetaType(QMetaType::QString),
                                      {QStringLiteral("A_T   "), QStringLiteral("B_T   ")});
    };
    // Refills the list that was emptied above.
    QVERIFY(fb.GetTablenameList(q, names));
    QCOMPARE(names, (QStringList{QStringLiteral("A_T"), QStringLiteral("B_T")}));
}

void TestDialects::classifiers_data()
{
    // kind names the one predicate that must be true for sql; an empty kind means none is.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("kind");

    QTest::newRow("select") << "SELECT 1"
                            << "select";
    QTest::newRow("lower case") << "select 1"
                                << "select";
    // Only the leading letters are compared, so SELECTED also counts as a select.
    QTest::newRow("selected") << "SELECTED"
                              << "select";
    // Leading blanks are not skipped, so nothing matches.
    QTest::newRow("blank first") << " SELECT 1"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    // Shorter than any keyword, so no predicate matches.
    QTest::newRow("two letters") << "se"
                                 << "";
    QTest::newRow("update") << "Update T"
                            << "update";
    QTest::newRow("delete") << "delete from T"
                            << "delete";
    QTest::newRow("alter") << "ALTER TABLE"
                           << "alter";
    QTest::newRow("create") << "create table"
                            << "create";
    // Insert has no predicate among the five, so all must be false.
    QTest::newRow("insert") << "insert into T"
                            << "";
}

void TestDialects::classifiers()
{
    QFETCH(QString, sql);
    QFETCH(QString, kind);
    QCOMPARE(TCommDB::IsSelect(sql), kind == QLatin1String("select"));
    QCOMPARE(TCommDB::IsUpdate(sql), kind == QLatin1String("update"));
    QCOMPARE(TCommDB::IsDelete(sql), kind == QLatin1String("delete"));
    QCOMPARE(TCommDB::IsAlter(sql), kind == QLatin1String("alter"));
    QCOMPARE(TCommDB::IsCreate(sql), kind == QLatin1String("create"));
}

void TestDialects::fieldHelpers()
{
    // Text2Query only doubles quotes, while QuotedStr also wraps the result in quotes.
    QCOMPARE(TCommDB::Text2Query(QStringLiteral("O'Brien")), QStringLiteral("O''Brien"));
    QCOMPARE(TCommDB::QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));

    // A bare connection without a data module, marked open so that the query can run on it.
    FakeConnection c;
    c.open = true;
    c.answer = [](const QString &, DbConnection::FetchMode) {
        DbResult r;
        r.columns = {DbColumn{QStringLiteral("I"), QMetaType(QMetaType::Int)},
                     DbColumn{QStringLiteral("N"), QMetaType(QMetaType::Int)},
                     DbColumn{QStringLiteral("S"), QMetaType(QMetaType::QString)},
                     DbColumn{QStringLiteral("BIG"), QMetaType(QMetaType::LongLong)},
                     DbColumn{QStringLiteral("F"), QMetaType(QMetaType::Double)}};
        // One row, positions 0 to 4: I=41, N is NULL, S is text, BIG is beyond 32 bits, F=2.5.
        r.rows = {{41, QVariant(), QStringLiteral("abc"), qint64(5000000000LL), 2.5}};
        return r;
    };
    SqlQuery q(&c);
    // The SQL is set but the query is not opened, so the dataset is still closed for the first
    // check.
    q.setSql(QStringLiteral("select"));

    // A closed dataset gives the default.
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, QStringLiteral("I"), 7), 7);
    q.open();
    QVERIFY(TCommDB::HaveFieldName(q, QStringLiteral("big")));
    QVERIFY(!TCommDB::HaveFieldName(q, QStringLiteral("NOPE")));
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, QStringLiteral("i"), 7), 41);
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, QStringLiteral("NOPE"), 7), 7);
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, QStringLiteral("N"), 7), 7); // NULL: the default, not 0
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, QStringLiteral("S"), 7), 7); // "abc"
    // Position 3 is BIG, 5000000000.
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, 3, 7), 7);                   // beyond 32 bits
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, 9, 7), 7);                   // no such position
    QCOMPARE(TCommDB::QueryFieldAsInteger(q, 4, 7), 2);                   // half to even
    QCOMPARE(TCommDB::QueryFieldAsInt64(q, QStringLiteral("BIG"), 0), 5000000000LL);
    QCOMPARE(TCommDB::QueryFieldAsFloat(q, 4, 0.0), 2.5);
    QCOMPARE(TCommDB::QueryFieldAsFloat(q, QStringLiteral("S"), -1.0), -1.0);
    // 2.5 scaled by 10000 gives 25000.
    QCOMPARE(TCommDB::QueryFieldAsCurrency(q, QStringLiteral("F"), Currency{}).scaled, 25000);
    QCOMPARE(TCommDB::QueryFieldAsString(q, 0, QStringLiteral("d")), QStringLiteral("41"));
    QCOMPARE(TCommDB::QueryFieldAsString(q, QStringLiteral("N"), QStringLiteral("d")), QStringLiteral("d"));
    // Text that is not a date gives the default 1.5.
    QCOMPARE(TCommDB::QueryFieldAsDatetime(q, QStringLiteral("S"), 1.5), 1.5);

    TCommDB::CheckAndAddParam(q, ftInteger, QStringLiteral("P"), ParamDirection::Input);
    // p matches P regardless of case, so this call adds nothing: one parameter, still ftInteger,
    // despite the other type and direction.
    TCommDB::CheckAndAddParam(q, ftString, QStringLiteral("p"), ParamDirection::Output);
    QCOMPARE(q.paramCount(), 1);
    QCOMPARE(q.params().first().dataType, ftInteger);
}

void TestDialects::valueFromTable()
{
    FakeDataModule dm;
    TCommDBFirebird d(&dm);
    SqlQuery q;
    QString value = QStringLiteral("v");
    // The answer reads value by reference, so changing it further down changes the later answers.
    dm.connection.answer = [&](const QString &, DbConnection::FetchMode) {
        return FakeConnection::column(QStringLiteral("F"), QMetaType(QMetaType::QString), {value});
    };
    // The key value is quoted with its quote doubled, and the extra condition is appended after a
    // blank, exactly as given.
    QCOMPARE(d.GetValueFromTable(q, QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("K"),
                                 QStringLiteral("a'b"), QStringLiteral("def"), QStringLiteral("AND X=1")),
             QStringLiteral("v"));
    QCOMPARE(dm.sqls.last(), QStringLiteral("SELECT F FROM T WHERE K = 'a''b' AND X=1"));
    QCOMPARE(d.GetValueFromTable(q, QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("K"), QStringLiteral("a"),
                                 QStringLiteral("def"), QString()),
             QStringLiteral("v"));
    // With no extra condition the text ends in a blank.
    QCOMPARE(dm.sqls.last(), QStringLiteral("SELECT F FROM T WHERE K = 'a' "));

    value = QString(); // an empty value gives the default
    QCOMPARE(d.GetValueFromTable(q, QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("K"), QStringLiteral("a"),
                                 QStringLiteral("def"), QString()),
             QStringLiteral("def"));
}

// ---------------------------------------------------------------------------------------------
// Firebird answers, on embedded database files

namespace {

// A data module connected to the shared embedded Firebird file.
class EmbeddedFirebird
{
public:
    // Connects at once to the embedded file by its path, with no host, port 0 and UTF8; unlike the
    // MySQL tests, no SetDBType is called.
    explicit EmbeddedFirebird(const QString &path)
    {
        dm.SetWaitFunction([](int) {});
        dm.SetDatabase(path, QString(), 0, QStringLiteral("UTF8"));
        dm.Connect();
    }
    TCommDB &d() { return *dm.Helper(); }
    // dynamic_cast on a reference throws std::bad_cast if the helper is not the Firebird dialect.
    TCommDBFirebird &fb() { return dynamic_cast<TCommDBFirebird &>(*dm.Helper()); }

    // q is declared after dm, so it is destroyed first.
    TDMT dm;
    SqlQuery q;
};

} // namespace

void TestDialects::firebirdCatalogue()
{
    // Each Firebird test opens its own environment and data module on the shared file.
    TestEnvironment env;
    // Fails with the reason stored by initTestCase if the file could not be made.
    QVERIFY2(!fdb_.isEmpty(), qPrintable(fdbError_));
    EmbeddedFirebird db(fdb_);
    TCommDB &d = db.d();

    QVERIFY(d.ExistTable(db.q, QStringLiteral("D_CHITMASTER")));
    // The name must match in full; a longer name is not found.
    QVERIFY(!d.ExistTable(db.q, QStringLiteral("D_CHITMASTERS")));
    QVERIFY(!d.ExistTable(db.q, QStringLiteral("d_chitmaster"))); // passed as the catalogue stores it

    RCommTablenameList names;
    QVERIFY(d.GetTablenameList(db.q, names));
    QVERIFY(names.contains(QStringLiteral("D_CHITMASTER")));
    QVERIFY(names.contains(QStringLiteral("T_SCHEMA")));
    // The list must come back already sorted, as its ORDER BY asks.
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);

    RCommTableSchema schema;
    QVERIFY(d.GetTableSchema(db.q, QStringLiteral("T_SCHEMA"), schema, true));
    QCOMPARE(schema.size(), 5);
    // The whole first field is compared, including its lengths 48 and 12 and its not-null flag.
    const RCommFieldSchema name{QStringLiteral("NAME"), QStringLiteral("VARCHAR"), true, 48, 0, 12, true};
    QCOMPARE(schema[0], name);
    QCOMPARE(schema[1].sName, QStringLiteral("QTY"));
    QCOMPARE(schema[1].sType, QStringLiteral("INTEGER"));
    QVERIFY(!schema[1].isNotNull);
    QCOMPARE(schema[2].sType, QStringLiteral("INT64")); // NUMERIC(15,2) is stored as a 64-bit integer
    // Scale -2 marks the two decimal places of NUMERIC(15,2).
    QCOMPARE(schema[2].nScale, std::int16_t(-2));
    QCOMPARE(schema[3].sType, QStringLiteral("BLOB"));
    QCOMPARE(schema[4].sType, QStringLiteral("CHAR"));
    // A missing table returns false and leaves the schema empty, clearing the five fields read
    // before.
    QVERIFY(!d.GetTableSchema(db.q, QStringLiteral("NO_SUCH"), schema, true));
    QVERIFY(schema.isEmpty());

    // Unlike ExistTable, the primary key lookup upper-cases the name, so lowercase input finds the
    // key; a table without a key gives an empty name.
    QCOMPARE(d.GetPrimaryKeyName(db.q, QStringLiteral("d_chitmaster")), QStringLiteral("PK_D_CHITMASTER"));
    QCOMPARE(d.GetPrimaryKeyName(db.q, QStringLiteral("T_PLAIN")), QString());

    // True for the INTEGER and BLOB fields, whose types are in the flag query's list; false for
    // VARCHAR, CHAR and an unknown field.
    QVERIFY(d.SetNullIfBlank(db.q, QStringLiteral("T_SCHEMA"), QStringLiteral("QTY")));
    QVERIFY(d.SetNullIfBlank(db.q, QStringLiteral("T_SCHEMA"), QStringLiteral("MEMO")));
    QVERIFY(!d.SetNullIfBlank(db.q, QStringLiteral("T_SCHEMA"), QStringLiteral("NAME")));
    QVERIFY(!d.SetNullIfBlank(db.q, QStringLiteral("T_SCHEMA"), QStringLiteral("KIND")));
    QVERIFY(!d.SetNullIfBlank(db.q, QStringLiteral("T_SCHEMA"), QStringLiteral("NOPE")));
}

void TestDialects::firebirdNextValues()
{
    TestEnvironment env;
    QVERIFY2(!fdb_.isEmpty(), qPrintable(fdbError_));
    EmbeddedFirebird db(fdb_);
    TCommDB &d = db.d();

    // T_SEQ starts empty, so each method returns its default as is.
    QCOMPARE(d.GetNextIntValue(db.q, QStringLiteral("T_SEQ"), QStringLiteral("ID"), 100, QString()), 100);
    QCOMPARE(d.GetNextInt64Value(db.q, QStringLiteral("T_SEQ"), QStringLiteral("BIG"), 7, QString()), 7);
    // MAX ignores the NULL ID, so the default still comes back.
    db.dm.RunSQL(db.q, QStringLiteral("insert into T_SEQ values (NULL, NULL, 'n')"));
    QCOMPARE(d.GetNextIntValue(db.q, QStringLiteral("T_SEQ"), QStringLiteral("ID"), 100, QString()), 100);

    db.dm.RunSQL(db.q, QStringLiteral("insert into T_SEQ values (41, 6000000000, 'a')"));
    db.dm.RunSQL(db.q, QStringLiteral("insert into T_SEQ values (3, 1, 'b')"));
    // 41 is the largest ID, giving 42.
    QCOMPARE(d.GetNextIntValue(db.q, QStringLiteral("T_SEQ"), QStringLiteral("ID"), 100, QString()), 42);
    QCOMPARE(d.GetNextIntValue(db.q, QStringLiteral("T_SEQ"), QStringLiteral("ID"), 100, QStringLiteral("TAG = 'b'")),
             4);
    // 6000000000 plus one, beyond 32 bits.
    QCOMPARE(d.GetNextInt64Value(db.q, QStringLiteral("T_SEQ"), QStringLiteral("BIG"), 7, QString()), 6000000001LL);
    // No row has TAG 'z', so the maximum gives the default 0.
    QCOMPARE(d.GetMaxIntValue(db.q, QStringLiteral("T_SEQ"), QStringLiteral("ID"), 0, QStringLiteral("TAG = 'z'")), 0);
    // 42 padded to five digits.
    QCOMPARE(d.GetNextIntValueStr(db.q, 5, QStringLiteral("T_SEQ"), QStringLiteral("ID"), 1, QString()),
             QStringLiteral("00042"));
}

void TestDialects::firebirdNotNull()
{
    TestEnvironment env;
    QVERIFY2(!fdb_.isEmpty(), qPrintable(fdbError_));
    EmbeddedFirebird db(fdb_);
    TCommDBFirebird &d = db.fb();
    // The test asserts an engine of major version 3 or later before it alters any field.
    QVERIFY(d.GetEngineMajorVersion(db.q) >= 3);

    // Reads T_PLAIN's schema and returns the named field's not-null flag, or false when there is
    // no such field.
    auto notNull = [&](const QString &field) {
        RCommTableSchema schema;
        db.d().GetTableSchema(db.q, QStringLiteral("T_PLAIN"), schema, false);
        for (const RCommFieldSchema &f : schema) {
            if (f.sName == field)
                return f.isNotNull;
        }
        return false;
    };

    // Turns on the SQL log so that the .dmp file read below records the statements sent.
    db.dm.SetLogSQL(true);
    // Compared at the end: the alterations must leave the transaction depth unchanged.
    const int before = db.dm.GetConnection()->transactionDepth();
    // An unknown field returns false before any ALTER is sent.
    QVERIFY(!d.AlterFieldToNotNull(db.q, QStringLiteral("T_PLAIN"), QStringLiteral("NOPE")));
    QVERIFY(!env.readTodayLog(QStringLiteral(".dmp")).contains("ALTER")); // nothing ran
    // Lowercase names work, and the ALTER logged below keeps them as passed.
    QVERIFY(d.AlterFieldToNotNull(db.q, QStringLiteral("t_plain"), QStringLiteral("a")));
    QVERIFY(notNull(QStringLiteral("A")));
    // The SQL log holds the change and none of the catalogue queries.
    const QByteArray dump = env.readTodayLog(QStringLiteral(".dmp"));
    // Each logged statement follows a ] and ends in ;\r\n.
    QVERIFY2(dump.contains("]ALTER TABLE t_plain ALTER a SET NOT NULL;\r\n"), dump.constData());
    QVERIFY(!dump.contains("SELECT") && !dump.contains("select"));
    QVERIFY(d.AlterFieldToNotNull(db.q, QStringLiteral("T_PLAIN"), QStringLiteral("A"))); // again: silent
    // AlterFieldToNull undoes the change, which the catalogue then confirms.
    QVERIFY(d.AlterFieldToNull(db.q, QStringLiteral("T_PLAIN"), QStringLiteral("A")));
    QVERIFY(!notNull(QStringLiteral("A")));
    QCOMPARE(db.dm.GetConnection()->transactionDepth(), before);

    // A column holding NULLs cannot be marked: the failure reaches the caller.
    db.dm.RunSQL(db.q, QStringLiteral("insert into T_PLAIN (A) values (1)"));
    const auto e = raisedBy([&] { d.AlterFieldToNotNull(db.q, QStringLiteral("T_PLAIN"), QStringLiteral("B")); });
    QVERIFY(e);
    // The error surfaces through TDMT.RunSQL with the EZSQLException text, and B stays nullable.
    QVERIFY2(e->message().startsWith(QStringLiteral("TDMT.RunSQL(0): EZSQLException:")), qPrintable(e->message()));
    QVERIFY(!notNull(QStringLiteral("B")));
}

void TestDialects::firebirdMoveFieldAfter()
{
    TestEnvironment env;
    QVERIFY2(!fdb_.isEmpty(), qPrintable(fdbError_));
    EmbeddedFirebird db(fdb_);
    TCommDB &d = db.d();

    // Joins the field names in position order, one letter each.
    auto order = [&] {
        RCommTableSchema schema;
        d.GetTableSchema(db.q, QStringLiteral("T_MOVE"), schema, false);
        QString names;
        for (const RCommFieldSchema &f : schema)
            names += f.sName;
        return names;
    };

    QCOMPARE(order(), QStringLiteral("ABCD"));
    // D moves back to just after A, and lowercase a is accepted: ABCD becomes ADBC.
    QVERIFY(d.MoveFieldAfter(db.q, QStringLiteral("T_MOVE"), QStringLiteral("D"), QStringLiteral("a"))); // backwards
    QCOMPARE(order(), QStringLiteral("ADBC"));
    // A moves forward to just after B: ADBC becomes DBAC.
    QVERIFY(d.MoveFieldAfter(db.q, QStringLiteral("T_MOVE"), QStringLiteral("A"), QStringLiteral("B"))); // forwards
    QCOMPARE(order(), QStringLiteral("DBAC"));
    // C already follows A, so the call succeeds and nothing changes.
    QVERIFY(
        d.MoveFieldAfter(db.q, QStringLiteral("T_MOVE"), QStringLiteral("C"), QStringLiteral("A"))); // already there
    QCOMPARE(order(), QStringLiteral("DBAC"));

    // An empty or unknown anchor field returns false.
    QVERIFY(!d.MoveFieldAfter(db.q, QStringLiteral("T_MOVE"), QStringLiteral("A"), QString()));
    QVERIFY(!d.MoveFieldAfter(db.q, QStringLiteral("T_MOVE"), QStringLiteral("A"), QStringLiteral("NOPE")));
    QVERIFY(
        !d.MoveFieldAfter(db.q, QStringLiteral("T_MOVE"), QStringLiteral("NOPE"), QStringLiteral("A"))); // swallowed
    // None of the failing calls changed the order.
    QCOMPARE(order(), QStringLiteral("DBAC"));
}

void TestDialects::firebirdKoreanAndGenerators()
{
    TestEnvironment env;
    QVERIFY2(!fdb_.isEmpty(), qPrintable(fdbError_));
    EmbeddedFirebird db(fdb_);
    TCommDB &d = db.d();

    // Korean text with quotes, written through QuotedStr on a UTF8 connection.
    const QString korean = QStringLiteral("가나다 '라' 마");
    db.dm.RunSQL(db.q, QStringLiteral("insert into T_TEXT values ('k1', ") + TCommDB::QuotedStr(korean) + u')');
    QCOMPARE(d.GetValueFromTable(db.q, QStringLiteral("T_TEXT"), QStringLiteral("V"), QStringLiteral("K"),
                                 QStringLiteral("k1"), QStringLiteral("def"), QString()),
             korean);
    // A missing Korean key gives the default.
    QCOMPARE(d.GetValueFromTable(db.q, QStringLiteral("T_TEXT"), QStringLiteral("V"), QStringLiteral("K"),
                                 QStringLiteral("한글"), QStringLiteral("def"), QString()),
             QStringLiteral("def"));

    // The generator steps by the given increment and returns the new value as text: 5 + 1 = 6,
    // then 6 + 10 = 16.
    d.SetGenerator(db.q, QStringLiteral("G_NO"), 5);
    QCOMPARE(d.GetGenerator(db.q, QStringLiteral("G_NO"), 1), QStringLiteral("6"));
    QCOMPARE(d.GetGenerator(db.q, QStringLiteral("G_NO"), 10), QStringLiteral("16"));

    // A missing generator fails in the database, and its EZSQLException reaches the caller, unlike
    // the no-row case in answersRead.
    const auto e = raisedBy([&] { d.GetGenerator(db.q, QStringLiteral("G_MISSING"), 1); });
    QVERIFY(e);
    QCOMPARE(e->className(), QStringLiteral("EZSQLException"));
    QVERIFY2(e->message().startsWith(QStringLiteral("TDMT.RunSQL(0): EZSQLException:")), qPrintable(e->message()));
}

QTEST_GUILESS_MAIN(TestDialects)
#include "tst_dialects.moc"
