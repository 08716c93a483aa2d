// The data module's own logic against a scripted connection (FakeConnection): tries, waits,
// reconnects and their exact log texts need failures on demand, which no real server gives.
// The same paths against real Firebird are in tst_dmbase_firebird.

#include "app/uDMTemp.h"
#include "data/uCommDBFirebird.h"
#include "data/uCommDBMDB.h"
#include "data/uCommDBMySQL.h"
#include "data/uCommDBSqlServer.h"
#include "data/uCommDMBase.h"
#include "platform/core/SecretSettings.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>
#include <memory>

namespace {

// Tests the data module TDMT against a FakeConnection, whose connect, execute, commit, disconnect
// and answer hooks fail calls on demand and whose events list records each connect, disconnect,
// exec, open, begin and commit it sees. makeDM builds each module and replaces its wait function
// with one that appends the requested milliseconds to waits_, so retry pauses are counted instead
// of slept. init gives each test a new TestEnvironment and reloads SecretSettings; tests then
// reread the day's log through log() and textsFrom() and compare its exact texts. cleanup destroys
// the module first, then checks that the password set in initTestCase is absent from the log, then
// drops the environment. The tests cover connect and disconnect retries, RunSQL failures and
// reconnects, transactions, and the dialect and configuration helpers.
const QString kPassword = QStringLiteral("pw-Xq7-never-shown");

// Builds a scripted error with Firebird code -902 by default; isErrorDisconnect_data shows that
// code counts as a lost link for Firebird. The DbError keeps its default class, which the RunSQL
// texts below show as EZSQLException.
DbError lost(int code = -902, const QString &message = QStringLiteral("Error reading data from the connection."))
{
    return DbError(message, code);
}

} // namespace

// QTest runs the private slots in declaration order and calls init before and cleanup after each
// one, so every test starts without a module.
class TestDMBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectFailureLogsEveryTry();
    void connectTries_data();
    void connectTries();
    void title_data();
    void title();
    void disconnect();

    void runSqlReconnectsAfterLostLink();
    void runSqlFailures_data();
    void runSqlFailures();
    void runSqlLeftDownRaisesReconnectText();
    void runSqlFailsAgainAfterReconnect();
    void transactionRestartedAfterReconnect_data();
    void transactionRestartedAfterReconnect();
    void commitAndRollbackReportFailure();
    void selectOrExecute_data();
    void selectOrExecute();
    void ping();

    void firebirdFixUp_data();
    void firebirdFixUp();
    void isErrorDisconnect_data();
    void isErrorDisconnect();
    void setDBTypeDefaults_data();
    void setDBTypeDefaults();
    void setDBTypeKeepsAndRefuses();
    void setDatabase();
    void mdbConnectionText_data();
    void mdbConnectionText();
    void bracesRefused_data();
    void bracesRefused();
    void sessionSettings();
    void configuredConnectTimeout_data();
    void configuredConnectTimeout();

private:
    // A TDMT on a scripted connection, recording its waits instead of sleeping.
    TDMT &makeDM();
    // Rereads and parses the whole log file on each call, so a size taken earlier can be used as
    // an index into a later result.
    QList<LogEntry> log() const { return parseLog(QString::fromUtf8(env_->readTodayLog())); }
    // Log texts written since `from` entries.
    QStringList textsFrom(int from) const { return logTexts(log().mid(from)); }

    // Owns the test environment whose log the checks read; it is recreated by init for each test.
    std::unique_ptr<TestEnvironment> env_;
    // Owns the module, which in turn owns its FakeConnection.
    std::unique_ptr<TDMT> dm_;
    // Non-owning pointer into dm_'s connection, used to script failures and read events; it is
    // valid only while dm_ lives, so cleanup nulls it.
    FakeConnection *conn_ = nullptr;
    // Milliseconds passed to the module's wait function, one entry per pause, in order.
    QList<int> waits_;
};

// Runs once before all tests; init's SecretSettings::reload picks the value up, and
// setDBTypeDefaults expects it as the Firebird default password.
void TestDMBase::initTestCase()
{
    // Every test checks at its end that this password never reached the log.
    qputenv("COMM_FIREBIRD_PASSWORD", kPassword.toUtf8());
}

// Any earlier environment was dropped by cleanup, so each test gets its own.
void TestDMBase::init()
{
    env_ = std::make_unique<TestEnvironment>();
    // QVERIFY returns from init on failure, and QTest then skips the test.
    QVERIFY(env_->isValid());
    // Reload so the settings reflect the environment variables as they are now.
    SecretSettings::reload();
    // Clears the pauses left by the previous test.
    waits_.clear();
}

// Runs after every test, also after a failed one.
void TestDMBase::cleanup()
{
    // The module goes before the log check so the check covers everything written up to its
    // destruction.
    dm_.reset();
    conn_ = nullptr;
    // Guarded because init may have stopped before the environment was usable.
    if (env_)
        QVERIFY2(!env_->readTodayLog().contains(kPassword.toUtf8()), "the password reached the log");
    env_.reset();
}

// Calling it again replaces dm_, which destroys the previous module and its connection.
TDMT &TestDMBase::makeDM()
{
    auto connection = std::make_unique<FakeConnection>();
    // Take the raw pointer before the move, because the module owns the connection afterwards.
    conn_ = connection.get();
    dm_ = std::make_unique<TDMT>(std::move(connection));
    // Every retry pause now only records its length, which keeps the tests fast and lets them
    // count waits.
    dm_->SetWaitFunction([this](int ms) { waits_ << ms; });
    return *dm_;
}

// ---------------------------------------------------------------------------------------------
// Connect and disconnect

void TestDMBase::connectFailureLogsEveryTry()
{
    // With a retry count of 0 and the default try limit, one try is made (see the "n<0 takes the
    // count" row).
    TDMT &dm = makeDM();
    dm.SetConnectRetryCount(0);
    const QString driverText = QStringLiteral("Unable to complete network request to host \"10.1.1.5\".");
    conn_->connectScript << lost(-902, driverText);

    // raisedBy captures what the call raised; it is empty when nothing is raised.
    const auto e = raisedBy([&] { dm.Connect(false, -1); });
    QVERIFY(e);
    QCOMPARE(e->className(), QStringLiteral("Exception"));
    QCOMPARE(e->message(), QStringLiteral("TDMT.Connect(): Connect to database."));
    // A failed try is followed by one 500 ms wait even when it is the last try.
    QCOMPARE(waits_, QList<int>{500});
    // Expected lines: the dashes line, the zero-based "Try" line, the "Fail" line with the code in
    // brackets and the driver text plus '.', and the raised text whose number counts the tries
    // made (1).
    QCOMPARE(logTexts(log()),
             (QStringList{dashes(), QStringLiteral("TDMT Try Connect(0)."),
                          QStringLiteral("TDMT Fail Connect(0), Error:[-902]") + driverText + u'.',
                          QStringLiteral("TDMT.Connect(1): Connect to database.")}));
    // A connect failure is logged at INFO level only; nothing reaches ERROR.
    for (const LogEntry &entry : log())
        QCOMPARE(entry.level, QStringLiteral("INFO"));
}

// retryCount is the module setting; nRetryConn is the Connect argument; failures is the number of
// scripted errors; tries and connects are the expected outcome.
void TestDMBase::connectTries_data()
{
    QTest::addColumn<int>("retryCount");
    QTest::addColumn<int>("nRetryConn");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("tries");
    QTest::addColumn<bool>("connects");

    // A positive argument wins: 2 gives 3 tries even with a retry count of 0. In the failing rows,
    // 9 failures outnumber the tries, so every try fails.
    QTest::newRow("n=2 whatever the count") << 0 << 2 << 9 << 3 << false;
    // A negative argument falls back to the count: 3 gives 4 tries.
    QTest::newRow("n<0 takes the count") << 3 << -1 << 9 << 4 << false;
    // Three failures, then the fourth try (index 3) finds the script empty and succeeds.
    QTest::newRow("success on the last try") << 3 << -1 << 3 << 4 << true;
    QTest::newRow("success at once") << 3 << -1 << 0 << 1 << true;
    // 0 means a single try, whatever the count is.
    QTest::newRow("n=0 one try") << 5 << 0 << 9 << 1 << false;
}

void TestDMBase::connectTries()
{
    QFETCH(int, retryCount);
    QFETCH(int, nRetryConn);
    QFETCH(int, failures);
    QFETCH(int, tries);
    QFETCH(bool, connects);

    TDMT &dm = makeDM();
    dm.SetConnectRetryCount(retryCount);
    // Even indices script an EZDatabaseError with code 0 and odd ones a lost link, so both error
    // classes occur within one run.
    for (int i = 0; i < failures; ++i) {
        // Both coded classes count as failed tries.
        conn_->connectScript << (i % 2 ? lost() : DbError(QStringLiteral("x"), 0, QStringLiteral("EZDatabaseError")));
    }

    const auto e = raisedBy([&] { dm.Connect(false, nRetryConn); });
    QCOMPARE(!e, connects);
    QCOMPARE(dm.Connected(), connects);
    // The connection records one "connect" event per try, failed or not.
    QCOMPARE(conn_->events.count(QStringLiteral("connect")), tries);
    QCOMPARE(logTexts(log()).filter(QStringLiteral(" Try Connect(")).size(), tries);
    // One wait after every failed try, the last one too.
    QCOMPARE(waits_.size(), connects ? tries - 1 : tries);
    if (connects) {
        // The success line carries the zero-based try index, so 4 tries give "Success Connect(3)".
        QCOMPARE(logTexts(log()).last(), QStringLiteral("TDMT Success Connect(%1).").arg(tries - 1));
        // Use and touch times are set only by a successful connect and start equal; after a
        // failure the use time stays 0.
        QVERIFY(dm.LastUsedTime() > 0);
        QCOMPARE(dm.LastTouchedTime(), dm.LastUsedTime());
    } else {
        // The raised and logged failure text carries the number of tries, not the last index.
        QCOMPARE(logTexts(log()).last(), QStringLiteral("TDMT.Connect(%1): Connect to database.").arg(tries));
        QCOMPARE(dm.LastUsedTime(), 0.0);
    }
}

// The title is just the class name unless ViewDBFilenameOnError is set. With it set, Firebird
// shows the trimmed host, then '/', then the file; SQL Server shows host:database; MDB shows an
// empty host, '/', and the ODBC text with the password masked.
void TestDMBase::title_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("view");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");

    QTest::newRow("bare") << int(tdbFireBird) << false << "10.1.1.5"
                          << "D:\\DB\\A.FDB"
                          << "TDMT";
    QTest::newRow("firebird") << int(tdbFireBird) << true << " 10.1.1.5 "
                              << "D:\\DB\\A.FDB"
                              << "TDMT[10.1.1.5/D:\\DB\\A.FDB]";
    QTest::newRow("sql server") << int(tdbSQLServer) << true << "srv"
                                << "SHOP"
                                << "TDMT[srv:SHOP]";
    QTest::newRow("mdb masked") << int(tdbMDB) << true << ""
                                << "C:\\data\\x.mdb"
                                << "TDMT[/Driver={Microsoft Access Driver (*.mdb)};Dbq={x.mdb};"
                                   "DefaultDir={C:\\data\\};Uid={Admin};Pwd=***;ExtendedAnsiSQL=1;]";
}

void TestDMBase::title()
{
    QFETCH(int, type);
    QFETCH(bool, view);
    QFETCH(QString, host);
    QFETCH(QString, file);
    QFETCH(QString, title);

    TDMT &dm = makeDM();
    dm.SetDBType(static_cast<TCommDBType>(type));
    dm.SetViewDBFilenameOnError(view);
    // The password is set before SetDatabase so that the MDB row's connection text would contain
    // it unless the title masks it.
    dm.SetDBPassword(kPassword);
    dm.SetDatabase(file, host, 0, QString());
    QCOMPARE(dm.GetErrorMessageTitle(), title);

    // The raised text carries the same title (and never the password: see cleanup).
    dm.SetConnectRetryCount(0);
    conn_->connectScript << lost();
    const auto e = raisedBy([&] { dm.Connect(); });
    QVERIFY(e);
    QCOMPARE(e->message(), title + QStringLiteral(".Connect(): Connect to database."));
    // GetDatabase must not expose the password, whatever the database type.
    QVERIFY(!dm.GetDatabase().contains(kPassword));
}

// Covers a close on a connection that is already closed and a close that keeps failing.
void TestDMBase::disconnect()
{
    TDMT &dm = makeDM();

    // Closed already: the three lines of one try all the same, no wait.
    dm.Disconnect();
    QCOMPARE(
        logTexts(log()),
        (QStringList{QStringLiteral("TDMT Try Disconnect."), QStringLiteral("TDMT Success Disconnect."), dashes()}));
    QVERIFY(waits_.isEmpty());

    // A close that keeps failing: ConnectRetryCount + 1 tries, a wait after each, then the
    // closing lines; nothing raised.
    dm.Connect();
    const int from = log().size();
    dm.SetConnectRetryCount(1);
    // disconnectError is not a one-shot script entry; it fails every close while it is set.
    conn_->disconnectError = DbError(QStringLiteral("busy"), -901);
    dm.Disconnect();
    // Retry count 1 gives two tries; each logs a "Fail ... Error: busy" line, then one summary
    // "Fail Disconnect." line.
    QCOMPARE(textsFrom(from),
             (QStringList{QStringLiteral("TDMT Try Disconnect."), QStringLiteral("TDMT Fail Disconnect. Error: busy"),
                          QStringLiteral("TDMT Try Disconnect."), QStringLiteral("TDMT Fail Disconnect. Error: busy"),
                          QStringLiteral("TDMT Fail Disconnect."), dashes()}));
    // Two failed tries give two 500 ms pauses, the last one included.
    QCOMPARE(waits_, (QList<int>{500, 500}));
    // Because every close failed, the module still reports itself connected.
    QVERIFY(dm.Connected());
}

// ---------------------------------------------------------------------------------------------
// RunSQL

void TestDMBase::runSqlReconnectsAfterLostLink()
{
    // The default type is Firebird, so the statement is sent through FirebirdFixUp and gains a
    // trailing ';'.
    TDMT &dm = makeDM();
    SqlQuery q;
    dm.Connect();
    // Clear the connect event so that only RunSQL's own calls are compared.
    conn_->events.clear();
    const int from = log().size();

    const QString sql = QStringLiteral("update T set A = 1");
    // -901 is a Firebird lost-link code and nothing has been changed in a transaction, so RunSQL
    // closes, reconnects and reruns the statement once.
    conn_->executeScript << lost(-901, QStringLiteral("lost"));
    dm.RunSQL(q, sql);

    QCOMPARE(conn_->events,
             (QStringList{QStringLiteral("exec:update T set A = 1;"), QStringLiteral("disconnect"),
                          QStringLiteral("connect"), QStringLiteral("exec:update T set A = 1;")}));
    const QList<LogEntry> entries = log().mid(from);
    // The first entry is the worker's ERROR line; the lines that follow record the retry.
    QCOMPARE(entries.first().level, QStringLiteral("ERROR"));
    // Expected order: the worker's error with the sent SQL, the "Fail RunSQL(0)" line,
    // "Reconnect(1) by Error", the disconnect lines, two dashes lines, then a connect that
    // succeeds on try 0.
    QCOMPARE(logTexts(entries),
             (QStringList{QStringLiteral("TDMT.RunSQL(0): EZSQLException:lost.\r\n - SQL:update T set A = 1;."),
                          QStringLiteral(
                              "EZSQLException: TDMT Fail RunSQL(0), Error:[-901]TDMT.RunSQL(0): EZSQLException:lost."),
                          QStringLiteral("TDMT.Reconnect(1) by Error."), QStringLiteral("TDMT Try Disconnect."),
                          QStringLiteral("TDMT Success Disconnect."), dashes(), dashes(),
                          QStringLiteral("TDMT Try Connect(0)."), QStringLiteral("TDMT Success Connect(0).")}));
    // The reconnect succeeds on its first try, so no pause is recorded.
    QVERIFY(waits_.isEmpty());
}

// type and dmlInTransaction set the scene; errorClass and code describe the scripted failure; sent
// is the statement the connection must receive; raised is the message expected from RunSQL.
void TestDMBase::runSqlFailures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("dmlInTransaction");
    QTest::addColumn<QString>("errorClass"); // "" for a plain ConvertError
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("lines"); // the log after the worker's own ERROR entry
    QTest::addColumn<QString>("raised");

    // -204 is not a lost-link code, so no reconnect happens; a second "Unknown Error" line names
    // the class in brackets. The '%' is logged as written.
    QTest::newRow("unknown table, % kept")
        << int(tdbFireBird) << false << "EZSQLException" << -204 << "select * from T where A LIKE '%x%'"
        << "select * from T where A LIKE '%x%';"
        << QStringList{"EZSQLException: TDMT Fail RunSQL(0), Error:[-204]TDMT.RunSQL(0): EZSQLException:no T.",
                       "TDMT Fail RunSQL(0), Unknown Error :[EZSQLException]TDMT.RunSQL(0): EZSQLException:no T."}
        << "TDMT.RunSQL(0): EZSQLException:no T";
    // -901 would reconnect, but an insert already ran in the open transaction, so the error is
    // raised with one line and no "Unknown Error" line.
    QTest::newRow("lost link after changes in a transaction")
        << int(tdbFireBird) << true << "EZSQLException" << -901 << "update T set A = 2"
        << "update T set A = 2;"
        << QStringList{"EZSQLException: TDMT Fail RunSQL(0), Error:[-901]TDMT.RunSQL(0): EZSQLException:no T."}
        << "TDMT.RunSQL(0): EZSQLException:no T";
    QTest::newRow("database error class")
        << int(tdbFireBird) << false << "EZDatabaseError" << -104 << "selec 1"
        << "selec 1;"
        << QStringList{"EZDatabaseError: TDMT Fail RunSQL(0), Error:[-104]TDMT.RunSQL(0): EZDatabaseError:no T.",
                       "TDMT Fail RunSQL(0), Unknown Error :[EZDatabaseError]TDMT.RunSQL(0): EZDatabaseError:no T."}
        << "TDMT.RunSQL(0): EZDatabaseError:no T";
    // For MySQL, -901 is not a lost-link code and there is no fixup: leading blanks and ";;" reach
    // the connection unchanged.
    QTest::newRow("mysql never reconnects")
        << int(tdbMySQL) << false << "EZSQLException" << -901 << "  update T set A = 3;;"
        << "  update T set A = 3;;"
        << QStringList{"EZSQLException: TDMT Fail RunSQL(0), Error:[-901]TDMT.RunSQL(0): EZSQLException:no T.",
                       "TDMT Fail RunSQL(0), Unknown Error :[EZSQLException]TDMT.RunSQL(0): EZSQLException:no T."}
        << "TDMT.RunSQL(0): EZSQLException:no T";
    // An empty class makes the test throw a ConvertError, which is raised as EConvertError and
    // logged with the prefix "Exception:" and a single line.
    QTest::newRow("other exception") << int(tdbFireBird) << false << "" << 0 << "select 1 from rdb$database"
                                     << "select 1 from rdb$database;"
                                     << QStringList{"Exception: TDMT Fail RunSQL(0), Unknown Error "
                                                    ":[EConvertError]TDMT.RunSQL(0): EConvertError:no T."}
                                     << "TDMT.RunSQL(0): EConvertError:no T";
    // For SQL Server, the logged line gets the SQL appended after "\r\n - SQL: ", and no ';' is
    // added.
    QTest::newRow("other exception, sql server")
        << int(tdbSQLServer) << false << "" << 0 << "select 1"
        << "select 1"
        << QStringList{"Exception: TDMT Fail RunSQL(0), Unknown Error :[EConvertError]TDMT.RunSQL(0): "
                       "EConvertError:no T.\r\n - SQL: select 1"}
        << "TDMT.RunSQL(0): EConvertError:no T";
    // For MDB, the raised message itself carries the SQL, and every '%' in it is doubled, while
    // the worker's entry keeps the SQL as sent.
    QTest::newRow("mdb: message carries the sql, % doubled")
        << int(tdbMDB) << false << "EZSQLException" << -1 << "select * from T where A LIKE '%x'"
        << "select * from T where A LIKE '%x'"
        << QStringList{"EZSQLException: TDMT Fail RunSQL(0), Error:[-1]TDMT.RunSQL(0): EZSQLException:no T\r\n\r\n"
                       "- SQL:select * from T where A LIKE '%%x'.",
                       "TDMT Fail RunSQL(0), Unknown Error :[EZSQLException]TDMT.RunSQL(0): EZSQLException:no T\r\n\r\n"
                       "- SQL:select * from T where A LIKE '%%x'."}
        << "TDMT.RunSQL(0): EZSQLException:no T\r\n\r\n- SQL:select * from T where A LIKE '%%x'";
}

void TestDMBase::runSqlFailures()
{
    QFETCH(int, type);
    QFETCH(bool, dmlInTransaction);
    QFETCH(QString, errorClass);
    QFETCH(int, code);
    QFETCH(QString, sql);
    QFETCH(QString, sent);
    QFETCH(QStringList, lines);
    QFETCH(QString, raised);

    TDMT &dm = makeDM();
    dm.SetDBType(static_cast<TCommDBType>(type));
    dm.SetDatabase(QStringLiteral("db"), QString(), 0, QString());
    SqlQuery q;
    dm.Connect();
    // The insert makes DMLSqlCount 1, which is what keeps the -901 row from reconnecting.
    if (dmlInTransaction) {
        dm.StartTransaction();
        dm.RunSQL(q, QStringLiteral("insert into T values (1)"));
        QCOMPARE(dm.DMLSqlCount(), 1);
    }
    // Clear after the setup so that statements() and the disconnect check see only the failing
    // call.
    conn_->events.clear();
    const int from = log().size();

    if (errorClass.isEmpty()) {
        // No DbError class yields EConvertError, so the answer hook throws a ConvertError directly
        // for any statement.
        conn_->answer = [](const QString &, DbConnection::FetchMode) -> DbResult {
            throw ConvertError(QStringLiteral("no T"));
        };
    } else {
        // The script entry is consumed by the first execute, so a rerun would succeed; that is why
        // the single sent statement below proves no retry happened.
        conn_->executeScript << DbError(QStringLiteral("no T"), code, errorClass);
    }
    const auto e = raisedBy([&] { dm.RunSQL(q, sql); });
    QVERIFY(e);
    QCOMPARE(e->message(), raised);
    QCOMPARE(e->className(), errorClass.isEmpty() ? QStringLiteral("EConvertError") : errorClass);
    // Exactly one statement was sent, as fixed up for the database type.
    QCOMPARE(conn_->statements(), QStringList{sent});
    QVERIFY(!conn_->events.contains(QStringLiteral("disconnect")));

    const QList<LogEntry> entries = log().mid(from);
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.first().level, QStringLiteral("ERROR"));
    // The worker's entry holds the statement as sent, "%" as it is.
    QCOMPARE(entries.first().text, raised + QStringLiteral(".\r\n - SQL:") + sent + u'.');
    QCOMPARE(logTexts(entries.mid(1)), lines);
}

// The reconnect itself fails here, so the raised text reports the reconnect and not the original
// SQL error.
void TestDMBase::runSqlLeftDownRaisesReconnectText()
{
    TDMT &dm = makeDM();
    // With a retry count of 0, the reconnect makes one connect try.
    dm.SetConnectRetryCount(0);
    SqlQuery q;
    dm.Connect();
    const QString sql = QStringLiteral("select A from T");
    conn_->executeScript << lost();
    // The connect script is consumed by the reconnect, because dm.Connect() above has already run.
    conn_->connectScript << lost(-902, QStringLiteral("Unable to complete network request to host \"h\"."));

    const auto e = raisedBy([&] { dm.RunSQL(q, sql); });
    QVERIFY(e);
    // Built from "RunSQL(1):Reconnect: ", the connect failure text and "\r\n\r\n- SQL:" plus the
    // statement as given, without the ';' added by FirebirdFixUp.
    const QString expected =
        QStringLiteral("TDMT.RunSQL(1):Reconnect: TDMT.Connect(): Connect to database.\r\n\r\n- SQL:") + sql;
    QCOMPARE(e->message(), expected);
    QCOMPARE(e->className(), QStringLiteral("Exception"));
    const QList<LogEntry> entries = log();
    QCOMPARE(entries.last().level, QStringLiteral("ERROR"));
    // The log line adds the prefix "Error RunSQL_Once.Reconnect: " to the raised message.
    QCOMPARE(entries.last().text, QStringLiteral("Error RunSQL_Once.Reconnect: ") + expected);
    // The single failed connect try during the reconnect accounts for the one pause.
    QCOMPARE(waits_, QList<int>{500});
}

void TestDMBase::runSqlFailsAgainAfterReconnect()
{
    TDMT &dm = makeDM();
    SqlQuery q;
    dm.Connect();
    conn_->events.clear();
    const int from = log().size();

    // The reconnect succeeds and the second run loses the link again: that failure is raised
    // as it is, with no third run.
    const QString sql = QStringLiteral("select A from T");
    // Two lost links are scripted, so the rerun after the reconnect also fails.
    conn_->executeScript << lost(-902, QStringLiteral("first")) << lost(-902, QStringLiteral("again"));
    const auto e = raisedBy([&] { dm.RunSQL(q, sql); });
    QVERIFY(e);
    // The raised message has attempt number 1 and the second error's text.
    QCOMPARE(e->message(), QStringLiteral("TDMT.RunSQL(1): EZSQLException:again"));
    // The statement is a select, so it is opened rather than executed, and it is sent twice in
    // total.
    QCOMPARE(conn_->events,
             (QStringList{QStringLiteral("open:select A from T;"), QStringLiteral("disconnect"),
                          QStringLiteral("connect"), QStringLiteral("open:select A from T;")}));
    const QList<LogEntry> entries = log().mid(from);
    QCOMPARE(entries.last().level, QStringLiteral("ERROR"));
    QCOMPARE(entries.last().text, QStringLiteral("TDMT.RunSQL(1): EZSQLException:again.\r\n - SQL:select A from T;."));
    // Only one reconnect is made for the whole call.
    QCOMPARE(logTexts(entries).filter(QStringLiteral("Reconnect(")).size(), 1);
    // The failed open leaves the query inactive.
    QVERIFY(!q.active());
}

void TestDMBase::transactionRestartedAfterReconnect_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("one level") << 1;
    QTest::newRow("two levels") << 2;
}

// StartTransaction on a closed module connects first, so no Connect call is needed.
void TestDMBase::transactionRestartedAfterReconnect()
{
    QFETCH(int, depth);
    TDMT &dm = makeDM();
    SqlQuery q;
    for (int i = 0; i < depth; ++i)
        dm.StartTransaction();
    // Each StartTransaction call adds one level to the connection's transaction depth.
    QCOMPARE(dm.GetConnection()->transactionDepth(), depth);
    conn_->events.clear();

    // Nothing changed yet in the transaction: the link loss is retried, inside a new
    // transaction of the same depth, not in auto-commit.
    conn_->executeScript << lost(-902);
    dm.RunSQL(q, QStringLiteral("update T set A = 1"));

    QStringList expected{QStringLiteral("exec:update T set A = 1;"), QStringLiteral("disconnect"),
                         QStringLiteral("connect"), QStringLiteral("begin")};
    // The second level is rebuilt as a savepoint; its name carries the level number.
    if (depth == 2)
        expected << QStringLiteral("exec:SAVEPOINT KV_SP2");
    expected << QStringLiteral("exec:update T set A = 1;");
    QCOMPARE(conn_->events, expected);
    QCOMPARE(dm.GetConnection()->transactionDepth(), depth);
    // Only the successful rerun is counted as DML, not the failed first run.
    QCOMPARE(dm.DMLSqlCount(), 1);
    // CommitAll commits all levels and resets the DML count.
    QVERIFY(dm.CommitAll());
    QVERIFY(conn_->events.contains(QStringLiteral("commit")));
    QVERIFY(!dm.InTransaction());
    QCOMPARE(dm.DMLSqlCount(), 0);
}

void TestDMBase::commitAndRollbackReportFailure()
{
    TDMT &dm = makeDM();
    SqlQuery q;
    dm.StartTransaction(); // connects first
    QVERIFY(dm.Connected());
    dm.RunSQL(q, QStringLiteral("insert into T values (1)"));
    // commitError persists, so Commit and CommitAll below both fail while Rollback is unaffected.
    conn_->commitError = DbError(QStringLiteral("deadlock"), -913);

    int from = log().size();
    QVERIFY(!dm.Commit());
    // A failed commit is returned as false and logged at ERROR level; nothing is raised.
    QCOMPARE(textsFrom(from), QStringList{QStringLiteral("TDMT Error - Commit deadlock.")});
    QCOMPARE(log().last().level, QStringLiteral("ERROR"));
    QVERIFY(dm.InTransaction()); // state left as it was
    QCOMPARE(dm.DMLSqlCount(), 1);

    from = log().size();
    QVERIFY(!dm.CommitAll());
    // CommitAll uses its own prefix "CommitAll: ".
    QCOMPARE(textsFrom(from), QStringList{QStringLiteral("TDMT Error - CommitAll: deadlock.")});
    QVERIFY(dm.InTransaction());

    // The rollback succeeds despite commitError, leaving the module in auto-commit with no counted
    // DML.
    QVERIFY(dm.Rollback());
    QVERIFY(!dm.InTransaction());
    QCOMPARE(dm.DMLSqlCount(), 0);

    // Nothing open: a rollback fails, RollbackAll has nothing to do.
    from = log().size();
    QVERIFY(!dm.Rollback());
    // The logged text is the connection's message followed by '.', which gives the doubled dot.
    QCOMPARE(textsFrom(from),
             QStringList{QStringLiteral("TDMT Error - Rollback Invalid operation in AutoCommit mode..")});
    QVERIFY(dm.RollbackAll());

    // StartTransaction rewrites its connect failure.
    dm.Disconnect();
    dm.SetConnectRetryCount(0);
    // The Disconnect call above closed the link, so StartTransaction must connect, and that
    // connect has a single scripted failure.
    conn_->connectScript << lost();
    from = log().size();
    const auto e = raisedBy([&] { dm.StartTransaction(); });
    QVERIFY(e);
    // StartTransaction prefixes the connect failure with its own name before raising it.
    QCOMPARE(e->message(), QStringLiteral("TDMT.StartTransaction(): TDMT.Connect(): Connect to database."));
    QCOMPARE(log().last().text,
             QStringLiteral(
                 "TDMT Error - StartTransaction: TDMT.StartTransaction(): TDMT.Connect(): Connect to database.."));
}

// The event shows whether RunSQL opened the statement as a query ("open:") or executed it
// ("exec:").
void TestDMBase::selectOrExecute_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("event");

    // Firebird strips leading blanks before the select check, so the statement is opened.
    QTest::newRow("firebird trims before deciding") << int(tdbFireBird) << false << "  select 1 from rdb$database"
                                                    << "open:select 1 from rdb$database;";
    // The select check ignores case, and the trailing ";;" collapses to a single ';'.
    QTest::newRow("firebird read-only") << int(tdbFireBird) << true << "\tSELECT 1 from rdb$database;;"
                                        << "open:SELECT 1 from rdb$database;";
    // MySQL has no fixup, so the leading blank hides the select and the statement is executed.
    QTest::newRow("mysql blank first is executed") << int(tdbMySQL) << false << "  SELECT 1"
                                                   << "exec:  SELECT 1";
    QTest::newRow("mysql read-only blank first is executed") << int(tdbMySQL) << true << " SELECT 1"
                                                             << "exec: SELECT 1";
    // "selected" starts with "select" and is opened, so the check is a plain prefix test.
    QTest::newRow("mysql read-only lower case") << int(tdbMySQL) << true << "selected"
                                                << "open:selected";
}

void TestDMBase::selectOrExecute()
{
    QFETCH(int, type);
    QFETCH(bool, readOnly);
    QFETCH(QString, sql);
    QFETCH(QString, event);

    TDMT &dm = makeDM();
    dm.SetDBType(static_cast<TCommDBType>(type));
    SqlQuery q;
    q.setReadOnly(readOnly);
    dm.RunSQL(q, sql); // connects first
    QCOMPARE(conn_->events.last(), event);
    // Only an opened statement leaves the query active.
    QCOMPARE(q.active(), event.startsWith(QLatin1String("open:")));
    // RunSQL binds the query to the module's connection.
    QCOMPARE(q.connection(), dm.GetConnection());
}

void TestDMBase::ping()
{
    TDMT &dm = makeDM();
    SqlQuery q;
    // On a closed module, Ping connects and runs the dialect's ping SQL; the default type is
    // Firebird.
    QVERIFY(dm.Ping(q));
    QCOMPARE(conn_->statements().last(),
             QStringLiteral("select CAST(current_timestamp as varchar(30)) from rdb$database;"));
    QCOMPARE(log().last().text, QStringLiteral("TDMT Ping....."));

    // -104 is not a lost-link code, so the failure is raised without a reconnect.
    conn_->executeScript << DbError(QStringLiteral("boom"), -104);
    const auto e = raisedBy([&] { dm.Ping(q); });
    QVERIFY(e);
    // Ping prefixes the RunSQL error with "TDMT.Ping(): ".
    QCOMPARE(e->message(), QStringLiteral("TDMT.Ping(): TDMT.RunSQL(0): EZSQLException:boom"));
    QCOMPARE(log().last().text, QStringLiteral("TDMT Error - Ping: TDMT.Ping(): TDMT.RunSQL(0): EZSQLException:boom."));
}

// ---------------------------------------------------------------------------------------------
// Tables

void TestDMBase::firebirdFixUp_data()
{
    // Each row gives the input and the text FirebirdFixUp must return.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sent");

    QTest::newRow("leading blanks") << "  select 1 from rdb$database"
                                    << "select 1 from rdb$database;";
    // Leading line breaks and tabs are stripped just like blanks.
    QTest::newRow("leading controls") << "\r\n\tselect 1"
                                      << "select 1;";
    QTest::newRow("one semicolon") << "x;"
                                   << "x;";
    // Trailing semicolons and whitespace collapse to exactly one ';'.
    QTest::newRow("two semicolons") << "x;;"
                                    << "x;";
    QTest::newRow("semicolon blank") << "x; "
                                     << "x;";
    QTest::newRow("trailing line break") << "x;\r\n"
                                         << "x;";
    // A ";;" pair outside quotes becomes a single ';', and a ';' is appended at the end.
    QTest::newRow("inner pair") << "a;;b"
                                << "a;b;";
    // One left-to-right pass: the first pair collapses, the third ';' is copied, so "a;;;b"
    // becomes "a;;b;".
    QTest::newRow("three in a row: one pass") << "a;;;b"
                                              << "a;;b;";
    QTest::newRow("literal kept") << "update t set a='a;;b'"
                                  << "update t set a='a;;b';";
    // A doubled quote inside a literal does not end it, so ";;" stays inside the literal and only
    // the trailing pair collapses.
    QTest::newRow("doubled quote stays inside") << "update t set a='it''s;;x';;"
                                                << "update t set a='it''s;;x';";
    // Double-quoted identifiers are left untouched like literals.
    QTest::newRow("identifier kept") << "select \"A;;B\" from t"
                                     << "select \"A;;B\" from t;";
    QTest::newRow("after a literal") << "select 'a' from t;;x"
                                     << "select 'a' from t;x;";
    // Empty input still yields a lone ';'.
    QTest::newRow("empty") << ""
                           << ";";
}

void TestDMBase::firebirdFixUp()
{
    QFETCH(QString, sql);
    QFETCH(QString, sent);
    // Static, so no module or connection is needed.
    QCOMPARE(TCommDMBase::FirebirdFixUp(sql), sent);
}

void TestDMBase::isErrorDisconnect_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("lost");

    // These Firebird codes count as a lost link.
    for (int code : {-901, -902, -904, -923, -924, -999})
        QTest::addRow("firebird %d", code) << int(tdbFireBird) << code << true;
    // Other Firebird codes do not count; the positive 902 shows that the sign matters.
    for (int code : {-903, 0, -204, 902})
        QTest::addRow("firebird %d", code) << int(tdbFireBird) << code << false;
    // No other database type treats -902 as a lost link.
    for (int type : {int(tdbSQLServer), int(tdbMySQL), int(tdbMDB)})
        QTest::addRow("type %d -902", type) << type << -902 << false;
}

void TestDMBase::isErrorDisconnect()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(bool, lost);
    TDMT &dm = makeDM();
    dm.SetDBType(static_cast<TCommDBType>(type));
    QCOMPARE(dm.IsError_Disconnect(code), lost);
}

// The expected defaults per type; the Firebird password comes from the environment variable set in
// initTestCase.
void TestDMBase::setDBTypeDefaults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("pingSQL");

    QTest::newRow("firebird") << int(tdbFireBird) << 3050 << "UTF8"
                              << "SYSDBA" << kPassword << "firebird-2.1"
                              << "select CAST(current_timestamp as varchar(30)) from rdb$database";
    QTest::newRow("sql server") << int(tdbSQLServer) << 1433 << ""
                                << "sa"
                                << ""
                                << "mssql"
                                << "select CAST(current_timestamp as varchar(30))";
    QTest::newRow("mysql") << int(tdbMySQL) << 3306 << ""
                           << "root"
                           << ""
                           << "mysql"
                           << "select Now()";
    QTest::newRow("mdb") << int(tdbMDB) << 0 << ""
                         << "Admin"
                         << ""
                         << "ado"
                         << "select Now()";
}

void TestDMBase::setDBTypeDefaults()
{
    QFETCH(int, type);
    QFETCH(int, port);
    QFETCH(QString, codePage);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, protocol);
    QFETCH(QString, pingSQL);

    TDMT &dm = makeDM();
    // Starting from MDB checks that the new type's values replace all of the old ones.
    dm.SetDBType(tdbMDB); // from another type's values
    dm.SetDBType(static_cast<TCommDBType>(type));
    QCOMPARE(int(dm.DBType()), type);
    QCOMPARE(dm.Port(), port);
    QCOMPARE(dm.ClientCodePage(), codePage);
    QCOMPARE(dm.DBUserID(), user);
    QCOMPARE(dm.DBPassword(), password);
    QCOMPARE(dm.DBProtocol(), protocol);
    QVERIFY(dm.Helper());
    QCOMPARE(dm.Helper()->GetPingSQL(), pingSQL);
}

// Covers which settings SetDBType keeps or clears, and a type value the setter does not know.
void TestDMBase::setDBTypeKeepsAndRefuses()
{
    TDMT &dm = makeDM();
    dm.SetConnectRetryCount(7);
    dm.SetViewDBFilenameOnError(true);
    dm.SetLogSQL(true);
    dm.SetDBHostName(QStringLiteral("h"));
    dm.SetDBFileName(QStringLiteral("f"));
    TCommDB *before = dm.Helper();

    // Setting the same type again still clears host and file and builds a new dialect helper.
    dm.SetDBType(tdbFireBird); // the same type: host and file emptied all the same
    QCOMPARE(dm.DBHostName(), QString());
    QCOMPARE(dm.DBFileName(), QString());
    QVERIFY(dynamic_cast<TCommDBFirebird *>(dm.Helper()));
    QVERIFY(dm.Helper() != before); // a new dialect object all the same
    // Retry count, the error-title flag and SQL logging survive a type change.
    QCOMPARE(dm.ConnectRetryCount(), 7);
    QVERIFY(dm.ViewDBFilenameOnError());
    QVERIFY(dm.LogSQL());

    dm.SetDBType(tdbSQLServer);
    QVERIFY(dynamic_cast<TCommDBSqlServer *>(dm.Helper()));
    dm.SetDBType(tdbMySQL);
    QVERIFY(dynamic_cast<TCommDBMySQL *>(dm.Helper()));
    dm.SetDBType(tdbMDB);
    QVERIFY(dynamic_cast<TCommDBMDB *>(dm.Helper()));

    dm.SetDBHostName(QStringLiteral("h"));
    TCommDB *helper = dm.Helper();
    // The setter refuses this value and raises before changing anything: type, host and helper
    // stay as they were.
    const auto e = raisedBy([&] { dm.SetDBType(static_cast<TCommDBType>(4)); });
    QVERIFY(e);
    QCOMPARE(e->message(), QStringLiteral("TCommDMBase.SetDBType: Unknown DB Type."));
    QCOMPARE(dm.DBType(), tdbMDB);
    QCOMPARE(dm.DBHostName(), QStringLiteral("h"));
    QCOMPARE(dm.Helper(), helper);
}

void TestDMBase::setDatabase()
{
    TDMT &dm = makeDM();
    DbConnection &c = *dm.GetConnection();
    QCOMPARE(c.database(), QStringLiteral("C:\\TOLVANE\\Kavro2012U\\DB\\KAVRO2012.FDB")); // design-time, inert
    QCOMPARE(c.port(), 0);
    // Sets a port directly on the connection so the test can see whether SetDatabase keeps it.
    c.setPort(4321);

    // Port 0 leaves the connection's port; the host is trimmed.
    dm.SetDatabase(QStringLiteral("/data/a.fdb"), QStringLiteral("  10.0.0.9 "), 0, QStringLiteral("UTF8"));
    QCOMPARE(c.port(), 4321);
    QCOMPARE(c.hostName(), QStringLiteral("10.0.0.9"));
    // The module keeps the host as given, untrimmed; only the connection gets the trimmed text.
    QCOMPARE(dm.DBHostName(), QStringLiteral("  10.0.0.9 "));
    QCOMPARE(c.database(), QStringLiteral("/data/a.fdb"));
    QCOMPARE(c.user(), QStringLiteral("SYSDBA"));
    QCOMPARE(c.password(), kPassword);
    QCOMPARE(c.protocol(), QStringLiteral("firebird-2.1"));
    // GetDatabase is "host:file" for Firebird.
    QCOMPARE(dm.GetDatabase(), QStringLiteral("10.0.0.9:/data/a.fdb"));

    dm.SetDatabase(QStringLiteral("/data/b.fdb"), QStringLiteral("h"), 3051, QString());
    // A nonzero port does replace the connection's port.
    QCOMPARE(c.port(), 3051);

    // Equal compares the database texts only, case-sensitively.
    TDMT other(std::make_unique<FakeConnection>());
    other.SetDatabase(QStringLiteral("/data/b.fdb"), QStringLiteral("elsewhere"), 0, QString());
    QVERIFY(dm.Equal(other));
    other.SetDatabase(QStringLiteral("/data/B.fdb"), QStringLiteral("h"), 0, QString());
    QVERIFY(!dm.Equal(other));
}

void TestDMBase::mdbConnectionText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");

    // Dbq gets the file name after the last backslash, and DefaultDir gets the rest including that
    // backslash.
    QTest::newRow("windows path") << "C:\\data\\x.mdb"
                                  << "Driver={Microsoft Access Driver (*.mdb)};Dbq={x.mdb};DefaultDir={C:\\data\\};"
                                     "Uid={Admin};Pwd={};ExtendedAnsiSQL=1;";
    // With only a drive, the split falls after the colon.
    QTest::newRow("drive only") << "C:x.mdb"
                                << "Driver={Microsoft Access Driver (*.mdb)};Dbq={x.mdb};DefaultDir={C:};"
                                   "Uid={Admin};Pwd={};ExtendedAnsiSQL=1;";
    // A forward-slash path is not split: Dbq takes the whole path and DefaultDir is empty.
    QTest::newRow("linux path: Dbq takes all") << "/srv/db/x.mdb"
                                               << "Driver={Microsoft Access Driver (*.mdb)};Dbq={/srv/db/x.mdb};"
                                                  "DefaultDir={};Uid={Admin};Pwd={};ExtendedAnsiSQL=1;";
    // Values are wrapped in braces, so a ';' inside the folder does not start a new attribute.
    QTest::newRow("semicolon stays inside its value")
        << "C:\\a;Uid=x\\y.mdb"
        << "Driver={Microsoft Access Driver (*.mdb)};Dbq={y.mdb};"
           "DefaultDir={C:\\a;Uid=x\\};Uid={Admin};Pwd={};ExtendedAnsiSQL=1;";
}

void TestDMBase::mdbConnectionText()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    TDMT &dm = makeDM();
    dm.SetDBType(tdbMDB);
    dm.SetDatabase(file, QString(), 0, QString());
    QCOMPARE(dm.GetConnection()->database(), text);
    QCOMPARE(dm.GetConnection()->protocol(), QStringLiteral("ado"));

    // With a password: the connection gets it, titles and GetDatabase show "***".
    dm.SetDBPassword(QStringLiteral("s;e=qz"));
    // Without arguments, SetDatabase rebuilds the connection from the module's stored fields, now
    // including the password.
    dm.SetDatabase();
    QVERIFY(dm.GetConnection()->database().contains(QStringLiteral("Pwd={s;e=qz};")));
    dm.SetViewDBFilenameOnError(true);
    QVERIFY(dm.GetErrorMessageTitle().contains(QStringLiteral(";Pwd=***;ExtendedAnsiSQL=1;]")));
    QVERIFY(!dm.GetErrorMessageTitle().contains(QStringLiteral("qz")));
    QVERIFY(!dm.GetDatabase().contains(QStringLiteral("s;e=qz")));
}

// Each row puts a '}' into one braced attribute; the error must name that attribute.
void TestDMBase::bracesRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("attribute");

    QTest::newRow("mdb file") << int(tdbMDB) << "file"
                              << "Dbq";
    QTest::newRow("mdb folder") << int(tdbMDB) << "folder"
                                << "DefaultDir";
    QTest::newRow("mdb user") << int(tdbMDB) << "user"
                              << "Uid";
    QTest::newRow("mdb password") << int(tdbMDB) << "password"
                                  << "Pwd";
    QTest::newRow("sql server host") << int(tdbSQLServer) << "host"
                                     << "SERVER";
    QTest::newRow("sql server database") << int(tdbSQLServer) << "file"
                                         << "DATABASE";
    QTest::newRow("sql server password") << int(tdbSQLServer) << "password"
                                         << "PWD";
}

void TestDMBase::bracesRefused()
{
    QFETCH(int, type);
    QFETCH(QString, field);
    QFETCH(QString, attribute);

    TDMT &dm = makeDM();
    dm.SetDBType(static_cast<TCommDBType>(type));
    // The '}' would close the braces early and let the text after it be read as further
    // attributes.
    const QString bad = QStringLiteral("a}b;Uid=z");
    dm.SetDBFileName(field == QLatin1String("file")         ? bad + QStringLiteral(".mdb")
                         : field == QLatin1String("folder") ? QStringLiteral("C:\\") + bad + QStringLiteral("\\x.mdb")
                                                            : QStringLiteral("x.mdb"));
    dm.SetDBHostName(field == QLatin1String("host") ? bad : QStringLiteral("h"));
    if (field == QLatin1String("user"))
        dm.SetDBUserID(bad);
    if (field == QLatin1String("password"))
        dm.SetDBPassword(bad);
    // Saved to check that a refused SetDatabase leaves the connection text unchanged.
    const QString before = dm.GetConnection()->database();

    const auto e = raisedBy([&] { dm.SetDatabase(); });
    QVERIFY(e);
    QCOMPARE(e->message(), QStringLiteral("TCommDMBase.SetDatabase: Invalid character in %1.").arg(attribute));
    QCOMPARE(dm.GetConnection()->database(), before);
    // The host never reaches the connection, because the refusal comes before it is set.
    QCOMPARE(dm.GetConnection()->hostName(), QString());
}

void TestDMBase::sessionSettings()
{
    TDMT &dm = makeDM();
    DbConnection &c = *dm.GetConnection();
    // Without the environment variable, the connect timeout is 5000 ms.
    QCOMPARE(dm.ConnectTimeout(), 5000);

    dm.SetDBType(tdbMySQL);
    dm.SetConnectTimeout(1500);
    dm.SetDatabase(QStringLiteral("shop"), QStringLiteral("127.0.0.1"), 0, QString());
    QCOMPARE(c.connectTimeoutMs(), 1500);
    const QString mode =
        QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode,''), 'NO_BACKSLASH_ESCAPES')");
    // MySQL adds one session statement after connect that appends NO_BACKSLASH_ESCAPES to the
    // session's sql_mode.
    QCOMPARE(c.afterConnectStatements(), QStringList{mode});
    dm.SetDatabase(); // not twice
    // A second SetDatabase does not add the statement again.
    QCOMPARE(c.afterConnectStatements(), QStringList{mode});

    dm.SetDBType(tdbFireBird);
    dm.SetDatabase();
    // Switching to Firebird clears the after-connect statements.
    QVERIFY(c.afterConnectStatements().isEmpty());

    // The bound's default comes from the secret settings.
    qputenv("COMM_DB_CONNECTTIMEOUT", "1234");
    TDMT configured(std::make_unique<FakeConnection>());
    qunsetenv("COMM_DB_CONNECTTIMEOUT");
    QCOMPARE(configured.ConnectTimeout(), 1234);
}

void TestDMBase::configuredConnectTimeout_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("ms");
    // Surrounding blanks are ignored when the setting is read.
    QTest::newRow("a number") << QByteArray(" 2500 ") << 2500;
    // 0 is kept as given and turns the bound off.
    QTest::newRow("0 turns the bound off") << QByteArray("0") << 0;
    // A negative value, text that is not a number, or an empty value falls back to the default
    // 5000 ms.
    QTest::newRow("negative") << QByteArray("-1000") << 5000;
    QTest::newRow("not a number") << QByteArray("5s") << 5000;
    QTest::newRow("empty") << QByteArray("") << 5000;
}

void TestDMBase::configuredConnectTimeout()
{
    QFETCH(QByteArray, setting);
    QFETCH(int, ms);
    qputenv("COMM_DB_CONNECTTIMEOUT", setting);
    TDMT dm(std::make_unique<FakeConnection>());
    qunsetenv("COMM_DB_CONNECTTIMEOUT");
    QCOMPARE(dm.ConnectTimeout(), ms);
    // The connection gets the same bound at every connect.
    dm.Connect();
    // The connection's timeout is checked only after Connect.
    QCOMPARE(dm.GetConnection()->connectTimeoutMs(), ms);
}

// Runs the tests without a GUI application; the moc include is needed because a Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDMBase)
#include "tst_dmbase.moc"
