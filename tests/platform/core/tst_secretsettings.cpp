/*
 * Checks SecretSettings::value, which looks up a section and key in three places. It tries first
 * an environment variable named by environmentName, then a secrets ini file in the ini folder
 * under the AppPaths base directory, and last the caller's default. The file is read once and
 * cached until reload(). A file that fails to decode raises EncodingError and is read again on the
 * next request. init and cleanup give each test a fresh base directory, a reloaded cache and unset
 * variables, so no test sees another's file or environment.
 */
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/SecretDefaults.h"
#include "platform/core/SecretSettings.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestSecretSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sources_data();
    void sources();
    void missingFileGivesDefaults();
    void fileIsReadOnceUntilReload();
    void brokenFileRaises();
    void compiledInDefaultsAreWellFormed();

private:
    // Only names the folder. Tests that need it create it, and missingFileGivesDefaults checks
    // that it stays absent.
    QString iniFolder() const { return QDir(dir_->path()).filePath(QStringLiteral("ini")); }

    // Held by pointer so that init can put a new directory in place for each test function;
    // replacing it destroys the old one along with its files.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSecretSettings::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The base directory is set first and the cache reloaded after it, so the next lookup reads
    // from this test's folder and not from a file cached earlier.
    AppPaths::setBaseDir(dir_->path());
    SecretSettings::reload();
    // The variables this file sets are cleared, so a value left in the environment by an earlier
    // row cannot win over the file.
    for (const char *name : {"COMM_CIPHER_KEY3", "COMM_FIREBIRD_USER", "COMM_FIREBIRD_PASSWORD"})
        qunsetenv(name);
}

void TestSecretSettings::cleanup()
{
    for (const char *name : {"COMM_CIPHER_KEY3", "COMM_FIREBIRD_USER", "COMM_FIREBIRD_PASSWORD"})
        qunsetenv(name);
    AppPaths::setBaseDir(QString());
    SecretSettings::reload();
}

void TestSecretSettings::sources_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("environment"); // COMM_<SECTION>_<KEY>; null: not set
    QTest::addColumn<QString>("expected");

    QTest::newRow("file") << "CIPHER"
                          << "KEY3" << QByteArray() << "00112233445566778899AABBCCDDEEFF";
    QTest::newRow("file, names folded") << "cipher"
                                        << "key3" << QByteArray() << "00112233445566778899AABBCCDDEEFF";
    QTest::newRow("environment wins") << "CIPHER"
                                      << "KEY3" << QByteArray("FFEEDDCCBBAA99887766554433221100")
                                      << "FFEEDDCCBBAA99887766554433221100";
    // The variable name is built from the upper-cased section and key, so lower-case arguments
    // still find COMM_FIREBIRD_USER.
    QTest::newRow("environment name upper-cased") << "firebird"
                                                  << "user" << QByteArray("alice") << "alice";
    // A variable set to an empty value still counts as set and overrides the file; only an unset
    // one (a null QByteArray in the table) does not.
    QTest::newRow("empty environment value wins") << "FIREBIRD"
                                                  << "USER" << QByteArray("") << "";
    // "PASSWORD=" in the file is a present empty value, so the default is not used.
    QTest::newRow("empty file value is a value") << "FIREBIRD"
                                                 << "PASSWORD" << QByteArray() << "";
    QTest::newRow("default") << "CIPHER"
                             << "KEY4" << QByteArray() << "default";
    // Neither a missing key nor a missing section is an error; both give the default.
    QTest::newRow("default for a missing section") << "DB"
                                                   << "CONNECTTIMEOUT" << QByteArray() << "default";
}

void TestSecretSettings::sources()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, environment);
    QFETCH(QString, expected);

    // Folder and file named in another case than the program asks for.
    QVERIFY(QDir().mkdir(iniFolder()));
    // The file starts with a UTF-8 BOM, uses CR LF line ends and has mixed-case section and key
    // names, and the lookup must accept all of these.
    writeBytes(QDir(iniFolder()).filePath(QStringLiteral("secrets.INI")),
               QByteArray("\xEF\xBB\xBF[Cipher]\r\nKey3=00112233445566778899AABBCCDDEEFF\r\n"
                          "[FIREBIRD]\r\nPASSWORD=\r\n"));
    if (!environment.isNull())
        qputenv(SecretSettings::environmentName(section, key).toLatin1().constData(), environment);

    QCOMPARE(SecretSettings::value(section, key, QStringLiteral("default")), expected);
}

void TestSecretSettings::missingFileGivesDefaults()
{
    QCOMPARE(SecretSettings::value(QString::fromLatin1(kSecretSectionFirebird), QString::fromLatin1(kFirebirdUserKey),
                                   QString::fromLatin1(kFirebirdUserDefault)),
             QStringLiteral("SYSDBA"));
    QVERIFY(!QFile::exists(iniFolder())); // looking never creates anything
}

void TestSecretSettings::fileIsReadOnceUntilReload()
{
    QVERIFY(QDir().mkdir(iniFolder()));
    const QString file = QDir(iniFolder()).filePath(QStringLiteral("Secrets.ini"));
    writeBytes(file, QByteArray("[FIREBIRD]\r\nUSER=first\r\n"));
    QCOMPARE(SecretSettings::value(QStringLiteral("FIREBIRD"), QStringLiteral("USER"), QString()),
             QStringLiteral("first"));

    // The first lookup filled the cache, so this rewrite goes unseen until reload() drops the
    // cached file.
    writeBytes(file, QByteArray("[FIREBIRD]\r\nUSER=second\r\n"));
    QCOMPARE(SecretSettings::value(QStringLiteral("FIREBIRD"), QStringLiteral("USER"), QString()),
             QStringLiteral("first"));
    SecretSettings::reload();
    QCOMPARE(SecretSettings::value(QStringLiteral("FIREBIRD"), QStringLiteral("USER"), QString()),
             QStringLiteral("second"));
}

void TestSecretSettings::brokenFileRaises()
{
    // A secrets file that does not decode must not silently fall back to the built-in keys.
    QVERIFY(QDir().mkdir(iniFolder()));
    const QString file = QDir(iniFolder()).filePath(QStringLiteral("Secrets.ini"));
    // These bytes are not valid UTF-8, so decoding the file fails with the message checked below.
    writeBytes(file, QByteArray("[CIPHER]\r\nKEY3=\xC0\xFC\r\n"));
    try {
        SecretSettings::value(QStringLiteral("CIPHER"), QStringLiteral("KEY3"), QStringLiteral("x"));
        QFAIL("an undecodable secrets file was read");
    } catch (const EncodingError &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid UTF-8 text."));
    }

    // The failure is not remembered: the mended file is read on the next request.
    writeBytes(file, QByteArray("[CIPHER]\r\nKEY3=ok\r\n"));
    QCOMPARE(SecretSettings::value(QStringLiteral("CIPHER"), QStringLiteral("KEY3"), QStringLiteral("x")),
             QStringLiteral("ok"));
}

void TestSecretSettings::compiledInDefaultsAreWellFormed()
{
    const QRegularExpression key(QStringLiteral("^[0-9A-F]{32}$"));
    QStringList keys;
    // Each cipher default must be 32 upper-case hex digits. Once duplicates are removed, exactly
    // 10 must remain.
    for (const char *value : kCipherKeyDefaults) {
        QVERIFY2(key.match(QLatin1String(value)).hasMatch(), value);
        keys.append(QLatin1String(value));
    }
    keys.removeDuplicates();
    QCOMPARE(keys.size(), 10);

    // Each simple key default is three groups of four upper-case hex digits separated by single
    // spaces.
    const QRegularExpression simple(QStringLiteral("^[0-9A-F]{4} [0-9A-F]{4} [0-9A-F]{4}$"));
    for (const char *value : kSimpleKeyDefaults)
        QVERIFY2(simple.match(QLatin1String(value)).hasMatch(), value);
}

QTEST_GUILESS_MAIN(TestSecretSettings)
#include "tst_secretsettings.moc"
