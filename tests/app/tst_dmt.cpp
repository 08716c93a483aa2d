// The application's data module as the program makes it: its state after construction, where
// its credentials come from, and the global's life.

#include "app/uDMTemp.h"
#include "common/uCommSecrets.h"
#include "data/uCommDBFirebird.h"
#include "platform/core/SecretSettings.h"
#include "platform/db/DbConnection.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestDMT : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void afterConstruction();
    void credentials_data();
    void credentials();
    void globalLife();
};

// Clears the Firebird user, password and connect-timeout variables, then reloads the secret
// settings so they are read without those overrides; cleanup() runs the same steps so values that
// credentials() puts in the environment do not reach the next test.
void TestDMT::init()
{
    qunsetenv("COMM_FIREBIRD_USER");
    qunsetenv("COMM_FIREBIRD_PASSWORD");
    qunsetenv("COMM_DB_CONNECTTIMEOUT");
    SecretSettings::reload();
}

void TestDMT::cleanup()
{
    init();
}

void TestDMT::afterConstruction()
{
    // The environment is made before the module and gives the log that the last check reads; that
    // check expects nothing was written during construction.
    TestEnvironment env;
    TDMT dm;
    QCOMPARE(dm.className(), QStringLiteral("TDMT"));
    // Construction alone selects Firebird: its helper, port 3050 and the UTF8 code page are in
    // place before any SetDBType call.
    QCOMPARE(dm.DBType(), tdbFireBird);
    QVERIFY(dynamic_cast<TCommDBFirebird *>(dm.Helper()));
    QCOMPARE(dm.Port(), 3050);
    QCOMPARE(dm.ClientCodePage(), QStringLiteral("UTF8"));
    // The environment was cleared in init() and no secrets file was written, so the user and
    // password are the module's defaults; credentials() covers the other sources.
    QCOMPARE(dm.DBUserID(), QStringLiteral("SYSDBA"));
    QCOMPARE(dm.DBPassword(), QStringLiteral("quillvane"));
    QCOMPARE(dm.DBProtocol(), QStringLiteral("firebird-2.1"));
    // No database is chosen yet: host and file are empty and the location is tdlNone, while the
    // retry count 3 and connect timeout 5000 are already set.
    QCOMPARE(dm.DBHostName(), QString());
    QCOMPARE(dm.DBFileName(), QString());
    QCOMPARE(dm.DBLocation(), tdlNone);
    QCOMPARE(dm.ConnectRetryCount(), 3);
    QCOMPARE(dm.ConnectTimeout(), 5000);
    QVERIFY(!dm.ViewDBFilenameOnError());
    QVERIFY(!dm.LogSQL());
    QCOMPARE(dm.DMLSqlCount(), 0);
    QCOMPARE(dm.LastUsedTime(), 0.0);
    QCOMPARE(dm.LastTouchedTime(), 0.0);
    QVERIFY(!dm.Connected());
    QVERIFY(!dm.InTransaction());
    QCOMPARE(dm.GetErrorMessageTitle(), QStringLiteral("TDMT"));

    // The connection's design-time values: an inert database path, nothing opened.
    const DbConnection &c = *dm.GetConnection();
    QCOMPARE(c.protocol(), QStringLiteral("firebird-2.1"));
    QCOMPARE(c.hostName(), QString());
    // The connection is checked on its own because it differs from the module: its port is 0 where
    // the module reports 3050, and it holds a database path while DBFileName() is empty.
    QCOMPARE(c.port(), 0);
    QCOMPARE(c.database(), QStringLiteral("C:\\TOLVANE\\Kavro2012U\\DB\\KAVRO2012.FDB"));
    QCOMPARE(c.user(), QStringLiteral("SYSDBA"));
    QCOMPARE(c.password(), QStringLiteral("quillvane"));
    QCOMPARE(c.clientCodePage(), QStringLiteral("UTF8"));
    // The code page appears twice: as clientCodePage and as the single property "codepage=UTF8".
    QCOMPARE(c.properties(), QStringList{QStringLiteral("codepage=UTF8")});
    QVERIFY(!c.connected());

    // Making it logs nothing.
    QVERIFY(env.readTodayLog().isEmpty());
}

// An empty string in an environment or file column means that source is not set; the last two
// columns are what the module must end up with.
void TestDMT::credentials_data()
{
    QTest::addColumn<QString>("envUser");
    QTest::addColumn<QString>("envPassword");
    QTest::addColumn<QString>("fileUser");
    QTest::addColumn<QString>("filePassword"); // plain; the file holds it enciphered
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("environment") << "kvuser"
                                 << "kv-pw"
                                 << ""
                                 << ""
                                 << "kvuser"
                                 << "kv-pw";
    QTest::newRow("secrets file") << ""
                                  << ""
                                  << "fileuser"
                                  << "file-pw"
                                  << "fileuser"
                                  << "file-pw";
    // The environment gives only a password and the file gives both, so the user comes from the
    // file and the password from the environment; each credential is chosen on its own.
    QTest::newRow("environment wins") << ""
                                      << "env-pw"
                                      << "fileuser"
                                      << "file-pw"
                                      << "fileuser"
                                      << "env-pw";
}

void TestDMT::credentials()
{
    QFETCH(QString, envUser);
    QFETCH(QString, envPassword);
    QFETCH(QString, fileUser);
    QFETCH(QString, filePassword);
    QFETCH(QString, user);
    QFETCH(QString, password);

    TestEnvironment env;
    // The file is written only when a file user is given: CRLF lines under [FIREBIRD] in INI/ of
    // the base folder, with the password enciphered by EncryptFirebirdPassword.
    if (!fileUser.isEmpty()) {
        QVERIFY(QDir(env.baseDir()).mkpath(QStringLiteral("INI")));
        QFile file(env.baseDir() + QStringLiteral("INI/Secrets.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[FIREBIRD]\r\nUSER=%1\r\nPASSWORD=%2\r\n")
                       .arg(fileUser, EncryptFirebirdPassword(filePassword))
                       .toUtf8());
    }
    if (!envUser.isEmpty())
        qputenv("COMM_FIREBIRD_USER", envUser.toUtf8());
    if (!envPassword.isEmpty())
        qputenv("COMM_FIREBIRD_PASSWORD", envPassword.toUtf8());
    // Reload after both the file and the environment are set up, so the module made next sees both
    // sources.
    SecretSettings::reload();

    TDMT dm;
    QCOMPARE(dm.DBUserID(), user);
    QCOMPARE(dm.DBPassword(), password);
    QCOMPARE(dm.GetConnection()->user(), user);
    QCOMPARE(dm.GetConnection()->password(), password);
    // SetDBType takes them again.
    dm.SetDBType(tdbMySQL);
    dm.SetDBType(tdbFireBird);
    QCOMPARE(dm.DBPassword(), password);

    // A failed connect shows and logs the title, never the password.
    dm.SetConnectRetryCount(0);
    dm.SetWaitFunction([](int) {});
    dm.SetViewDBFilenameOnError(true);
    // missing.fdb is never created in the base folder, so Connect() must throw.
    dm.SetDatabase(env.baseDir() + QStringLiteral("missing.fdb"), QString(), 0, QStringLiteral("UTF8"));
    try {
        dm.Connect();
        QFAIL("connected to a missing file");
    } catch (const Exception &e) {
        QVERIFY(!e.message().contains(password));
    }
    // The log must hold the failure but not the password bytes.
    QVERIFY(!env.readTodayLog().isEmpty());
    QVERIFY(!env.readTodayLog().contains(password.toUtf8()));
}

// DMT is null outside any TestEnvironment; the environment's scope creates and destroys it, and
// ScopedDMT does the same without an environment.
void TestDMT::globalLife()
{
    QVERIFY(!DMT);
    {
        TestEnvironment env; // makes DMT as the program does
        QVERIFY(DMT);
        QCOMPARE(DMT->className(), QStringLiteral("TDMT"));
        QVERIFY(!DMT->Connected());
        QVERIFY(env.readTodayLog().isEmpty());
    }
    QVERIFY(!DMT);
    {
        ScopedDMT scoped;
        QVERIFY(DMT);
    }
    QVERIFY(!DMT);
}

QTEST_GUILESS_MAIN(TestDMT)
#include "tst_dmt.moc"
