/*
 * Checks the string cipher and the digit scrambler behind TCommCrypto, how their keys and
 * constants are parsed, and how start-up takes them from environment variables and
 * INI/Secrets.ini. Tests that build their own TCommCrypto get fixed secrets from testSecrets():
 * its key 3 produces the pinned cipher texts and its first scrambler set gives output that can be
 * checked by hand. The scrambler constants are process-wide. So init() unsets the secret
 * variables, reloads SecretSettings and installs the test set, and cleanup() restores the
 * compiled-in set, which gives every test the same starting state. The start-up tests read the
 * globals CommCrypto and CommLogger and the recorded dialogs to see what start-up created, logged
 * and showed.
 */
#include "app/AppStartUp.h"
#include "common/uCommCrypto.h"
#include "common/uCommLogger.h"
#include "common/uCommSecrets.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/SecretDefaults.h"
#include "platform/core/SecretSettings.h"
#include "platform/core/StartUp.h"
#include "tests/support/RecordingDialogService.h"
#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The standard Blowfish test key: the expected cipher texts below were made with it.
const QString kTestKey = QStringLiteral("F0E1D2C3B4A5968778695A4B3C2D1E0F");
// A second valid key. It is used as key 4, and as a file value that the environment variable must
// override.
const QString kOtherKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");

// Every key slot is filled with one repeated byte, 0x10 plus its index, so the keys differ from
// each other. Keys 3 and 4 are then replaced by the two fixed keys.
TCommCryptoSecrets testSecrets()
{
    TCommCryptoSecrets secrets;
    for (std::size_t i = 0; i < secrets.keys.size(); ++i)
        secrets.keys[i].fill(std::uint8_t(0x10 + i));
    // The return value of ParseKey is not checked here. Both strings are 32 hex digits, a form
    // secretsParsing shows is accepted.
    TCommCryptoSecrets::ParseKey(kTestKey, secrets.keys[cKey3]);
    TCommCryptoSecrets::ParseKey(kOtherKey, secrets.keys[ckey4]);
    // Small constants so expected scrambler output can be worked out by hand.
    secrets.simple[0] = {0x1234, 3, 5};
    // The second set only needs to differ from the first; scramblerRecurrence shows that index 1
    // picks it.
    secrets.simple[1] = {0x0102, 7, 11};
    return secrets;
}

// Creates the INI folder under baseDir if needed and replaces any earlier Secrets.ini with
// content.
void writeSecrets(const QString &baseDir, const QByteArray &content)
{
    QDir(baseDir).mkpath(QStringLiteral("INI"));
    QFile file(QDir(baseDir).filePath(QStringLiteral("INI/Secrets.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    // Only the pointer is kept, so the name must outlive the object; every caller passes a string
    // literal.
    ScopedEnv(const char *name, const QByteArray &value) : name_(name) { qputenv(name_, value); }
    ~ScopedEnv() { qunsetenv(name_); }

private:
    const char *name_;
};

// Every variable these tests set. init() unsets them all so that values from the shell running the
// tests cannot leak in.
const char *const kEnvNames[] = {"COMM_CIPHER_KEY3", "COMM_CIPHER_SIMPLE1", "COMM_FIREBIRD_USER",
                                 "COMM_FIREBIRD_PASSWORD"};

} // namespace

class TestCommCrypto : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void knownCipherTexts_data();
    void knownCipherTexts();
    void lineBreaksEvery76Characters_data();
    void lineBreaksEvery76Characters();
    void decryptIsLenient();
    void keySelection();
    void secretsParsing_data();
    void secretsParsing();

    void scramblerRecurrence();
    void scramblerRoundTrip();
    void scramblerDecodesGroupsOfThree_data();
    void scramblerDecodesGroupsOfThree();

    void startUpUsesSecretSettings();
    void malformedSecretStopsStartUp_data();
    void malformedSecretStopsStartUp();
    void firebirdCredentials();
};

void TestCommCrypto::init()
{
    for (const char *name : kEnvNames)
        qunsetenv(name);
    // Reloads after unsetting, so that SecretSettings no longer holds values from the previous
    // test's variables or files.
    SecretSettings::reload();
    // Installs the hand-checkable constants process-wide; the expected digits in
    // scramblerRecurrence depend on them.
    TCommCrypto::SetSimpleConstants(testSecrets().simple);
}

void TestCommCrypto::cleanup()
{
    // Puts the compiled-in constants back so that later tests and start-up do not inherit the test
    // set.
    TCommCrypto::ResetSimpleConstants();
    SecretSettings::reload();
}

void TestCommCrypto::knownCipherTexts_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("cipher");
    QTest::addColumn<QString>("back");

    // 4 code units fill one block exactly; 5 need two.
    QTest::newRow("4 units") << "Test"
                             << "tIfgnUvMVRM="
                             << "Test";
    // Each code unit is two bytes. "Test" is 8 bytes, one block, which is 12 Base64 characters;
    // "Hello" is 10 bytes padded to 16, which is 24 characters.
    QTest::newRow("5 units") << "Hello"
                             << "yu9k7K8oNKulPAC1YS5hkA=="
                             << "Hello";
    // Two Korean units also take 4 bytes, so they fit in one block and give 12 characters.
    QTest::newRow("korean") << QStringLiteral("전체") << "NgY8m10e8FI=" << QStringLiteral("전체");
    // Zero padding cannot be told from trailing blanks or controls: they are lost.
    QTest::newRow("trailing blank") << "ab "
                                    << "XT0Ll15Ay+w="
                                    << "ab";
    // Empty input gives empty output both ways, not an encrypted empty block.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestCommCrypto::knownCipherTexts()
{
    QFETCH(QString, plain);
    QFETCH(QString, cipher);
    QFETCH(QString, back);

    TCommCrypto crypto(testSecrets());
    // With true the output has no breaks, with false breaks are added past 76 characters. Short
    // texts therefore come out the same either way.
    QCOMPARE(crypto.Encrypt(cKey3, plain, true), cipher);
    QCOMPARE(crypto.Encrypt(cKey3, plain, false), cipher);
    QCOMPARE(crypto.Decrypt(cKey3, cipher), back);
}

void TestCommCrypto::lineBreaksEvery76Characters_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("base64Length");

    // 28 units are 56 bytes, or 7 blocks. Base64 turns 56 bytes into 19 groups of 4 characters,
    // which is 76, exactly one full line.
    QTest::newRow("28 units: exactly one line") << 28 << 76;
    // 40 units are 80 bytes, or 10 blocks. That is 27 groups of 4, so 108 characters, with one
    // break after the 76th.
    QTest::newRow("40 units: a line and a half") << 40 << 108;
}

void TestCommCrypto::lineBreaksEvery76Characters()
{
    QFETCH(int, units);
    QFETCH(int, base64Length);

    TCommCrypto crypto(testSecrets());
    QString plain;
    // The letters a to z repeated, so only the length decides the output size.
    for (int i = 0; i < units; ++i)
        plain += QChar(u'a' + i % 26);

    const QString unbroken = crypto.Encrypt(cKey3, plain, true);
    QCOMPARE(unbroken.size(), base64Length);
    QVERIFY(!unbroken.contains(u'\r') && !unbroken.contains(u'\n'));

    const QString broken = crypto.Encrypt(cKey3, plain, false);
    // Exactly one CRLF, at index 76: the first and the last occurrence are the same position.
    QCOMPARE(broken.size(), base64Length + 2);
    QCOMPARE(broken.indexOf(QStringLiteral("\r\n")), 76);
    QCOMPARE(broken.lastIndexOf(QStringLiteral("\r\n")), 76);
    QCOMPARE(QString(broken).remove(QStringLiteral("\r\n")), unbroken);

    // Decrypt accepts the text with and without the break.
    QCOMPARE(crypto.Decrypt(cKey3, broken), plain);
    QCOMPARE(crypto.Decrypt(cKey3, unbroken), plain);
}

void TestCommCrypto::decryptIsLenient()
{
    // Worked sizes for the last two checks: "hello" is 5 Base64 characters, only 3 bytes, which is
    // less than one 8-byte block. The 14 characters of the truncated "Hello" cipher are 10 bytes:
    // one whole block (four units) plus 2 bytes that are dropped.
    TCommCrypto crypto(testSecrets());

    // Breaks, blanks and characters outside the alphabet (also beyond Latin-1) are skipped.
    QCOMPARE(crypto.Decrypt(cKey3, QStringLiteral(" tIfg\r\nnUv전MVRM= ")), QStringLiteral("Test"));
    // Leading blanks survive, trailing controls do not.
    QCOMPARE(crypto.Decrypt(cKey3, crypto.Encrypt(cKey3, QStringLiteral("  x\t\r\n"), true)), QStringLiteral("  x"));
    // A character outside the basic plane is two code units and comes back whole.
    const QString emoji = QStringLiteral("a\U0001F600b");
    // "a", the surrogate pair and "b" are 2 + 4 + 2 = 8 bytes, one block, so zero padding never
    // cuts into the pair.
    QCOMPARE(crypto.Decrypt(cKey3, crypto.Encrypt(cKey3, emoji, true)), emoji);

    // A plain word holds fewer than 8 decodable bytes: nothing.
    QCOMPARE(crypto.Decrypt(cKey3, QStringLiteral("hello")), QString());
    // An incomplete last block is ignored: the whole first block still decrypts.
    QCOMPARE(crypto.Decrypt(cKey3, QStringLiteral("yu9k7K8oNKulPA")), QStringLiteral("Hell"));
}

void TestCommCrypto::keySelection()
{
    TCommCrypto crypto(testSecrets());
    // Before any call, LastKey reports cKey0.
    QCOMPARE(crypto.LastKey(), cKey0);

    // Empty texts select nothing.
    QCOMPARE(crypto.Encrypt(ckey9, QString(), true), QString());
    QCOMPARE(crypto.Decrypt(ckey9, QString()), QString());
    // Even with ckey9, an empty text returns at once without selecting that key.
    QCOMPARE(crypto.LastKey(), cKey0);

    const QString k3 = QStringLiteral("yu9k7K8oNKulPAC1YS5hkA==");
    QCOMPARE(crypto.Encrypt(cKey3, QStringLiteral("Hello"), true), k3);
    QCOMPARE(crypto.LastKey(), cKey3);

    // Key 4's cipher text is not pinned; it only has to differ from key 3's and to round-trip.
    const QString k4 = crypto.Encrypt(ckey4, QStringLiteral("Hello"), true);
    QCOMPARE(crypto.LastKey(), ckey4);
    QVERIFY(k4 != k3);
    QCOMPARE(crypto.Decrypt(ckey4, k4), QStringLiteral("Hello"));
    // The wrong key gives garbage, not an error.
    QVERIFY(crypto.Decrypt(ckey4, k3) != QStringLiteral("Hello"));

    // Back to key 3: its schedule is rebuilt, not left at key 4's.
    QCOMPARE(crypto.Encrypt(cKey3, QStringLiteral("Hello"), true), k3);
    QCOMPARE(crypto.Decrypt(cKey3, k3), QStringLiteral("Hello"));
    QCOMPARE(crypto.LastKey(), cKey3);
}

void TestCommCrypto::secretsParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isKey");
    QTest::addColumn<bool>("ok");

    // ParseKey takes exactly 32 hex digits in either case once the surrounding blanks are trimmed.
    // "Key too short" has 30 digits and "key too long" has 34.
    QTest::newRow("key") << kTestKey << true << true;
    QTest::newRow("key lower case, blanks around") << "  f0e1d2c3b4a5968778695a4b3c2d1e0f " << true << true;
    QTest::newRow("key too short") << kTestKey.left(30) << true << false;
    QTest::newRow("key too long") << kTestKey + "00" << true << false;
    QTest::newRow("key not hex") << QString(kTestKey).replace(0, 1, u'G') << true << false;
    QTest::newRow("key empty") << "" << true << false;
    // ParseSimple takes three 4-digit hex words, separated by single blanks, as initial value,
    // multiplier and addend in that order.
    QTest::newRow("simple") << "16C2 e745 6700" << false << true;
    QTest::newRow("simple two blanks") << "16C2  E745 6700" << false << false;
    QTest::newRow("simple two words") << "16C2 E745" << false << false;
    QTest::newRow("simple short word") << "16C E745 67001" << false << false;
    QTest::newRow("simple not hex") << "16C2 E745 67X0" << false << false;
}

void TestCommCrypto::secretsParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, isKey);
    QFETCH(bool, ok);

    if (isKey) {
        TCommCryptoSecrets::Key key{};
        QCOMPARE(TCommCryptoSecrets::ParseKey(text, key), ok);
        if (ok) {
            // The first and last bytes show that the digits are read in pairs from the left: "F0"
            // becomes byte 0 and "0F" becomes byte 15.
            QCOMPARE(key[0], std::uint8_t(0xF0));
            QCOMPARE(key[15], std::uint8_t(0x0F));
        }
    } else {
        TCommSimpleConstants constants;
        QCOMPARE(TCommCryptoSecrets::ParseSimple(text, constants), ok);
        if (ok) {
            QCOMPARE(constants.initial, std::uint16_t(0x16C2));
            QCOMPARE(constants.multiplier, std::uint16_t(0xE745));
            QCOMPARE(constants.addend, std::uint16_t(0x6700));
        }
    }
}

void TestCommCrypto::scramblerRecurrence()
{
    // Worked by hand with the first set {0x1234, 3, 5}:
    //   'A' ^ 0x12 = 83, state (83 + 0x1234) * 3 + 5 = 0x379A; 'A' ^ 0x37 = 118.
    QCOMPARE(TCommCrypto::SimpleEncrypt(QByteArray("AA")), QByteArray("083118"));
    // The keyed form first runs the state over the input: 0x1234 -> 0x3764 -> 0xA6F4, then
    //   'A' ^ 0xA6 = 231, state (231 + 0xA6F4) * 3 + 5 mod 65536 = 0xF796; 'A' ^ 0xF7 = 182.
    QCOMPARE(TCommCrypto::SimpleKeyEncrypt(QByteArray("AA"), 0), QByteArray("231182"));
    // Index 7 gives the same digits as index 0, so it also uses the first set.
    QCOMPARE(TCommCrypto::SimpleKeyEncrypt(QByteArray("AA"), 7), QByteArray("231182"));
    // idx 1 takes the second set {0x0102, 7, 11}.
    QVERIFY(TCommCrypto::SimpleKeyEncrypt(QByteArray("AA"), 1) != QByteArray("231182"));
    // The keyed start depends on the whole input: a changed last byte changes the first group.
    QVERIFY(TCommCrypto::SimpleKeyEncrypt(QByteArray("AZ"), 0).left(3) != QByteArray("231"));

    // Empty input stays empty, and each byte becomes exactly three digits, as the "x" check below
    // shows.
    QCOMPARE(TCommCrypto::SimpleEncrypt(QByteArray()), QByteArray());
    QCOMPARE(TCommCrypto::SimpleKeyEncrypt(QString(), 1), QString());
    QCOMPARE(TCommCrypto::SimpleEncrypt(QByteArray("x")).size(), 3);
}

void TestCommCrypto::scramblerRoundTrip()
{
    QByteArray all;
    // All 256 byte values, so the round trip covers zero, the high bytes and everything in
    // between.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString digits = TCommCrypto::SimpleEncryptBytes(all);
    // Three digits per byte: 256 × 3 = 768.
    QCOMPARE(digits.size(), 768);
    for (QChar c : digits)
        QVERIFY(c.isDigit());
    QCOMPARE(TCommCrypto::SimpleDecryptBytes(digits), all);
    QCOMPARE(TCommCrypto::SimpleDecrypt(TCommCrypto::SimpleEncrypt(all)), all);

    const QString korean = QStringLiteral("전체 재고 \U0001F600");
    // The QString form scrambles both bytes of each UTF-16 unit. Here 8 units (the emoji counts as
    // two) give 8 × 2 × 3 = 48 digits.
    QCOMPARE(TCommCrypto::SimpleEncrypt(korean).size(), korean.size() * 2 * 3);
    QCOMPARE(TCommCrypto::SimpleDecrypt(TCommCrypto::SimpleEncrypt(korean)), korean);
    // The UTF-8 form scrambles the UTF-8 bytes instead, so its length follows toUtf8().
    QCOMPARE(TCommCrypto::SimpleEncryptUTF8(korean).size(), korean.toUtf8().size() * 3);
    QCOMPARE(TCommCrypto::SimpleDecryptUTF8(TCommCrypto::SimpleEncryptUTF8(korean)), korean);

    // The compiled-in constants work the same way.
    TCommCrypto::ResetSimpleConstants();
    QCOMPARE(TCommCrypto::SimpleDecryptBytes(TCommCrypto::SimpleEncryptBytes(all)), all);
    // The compiled-in set still round-trips, but it produces digits different from the test set's.
    QVERIFY(TCommCrypto::SimpleEncryptBytes(all) != digits);
}

void TestCommCrypto::scramblerDecodesGroupsOfThree_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("sameAs");

    // 999 is 3 × 256 + 231, so only 231 is kept.
    QTest::newRow("above 255 keeps the low 8 bits") << "999"
                                                    << "231";
    // "0837" splits into "083" and "7"; the short last group reads as its number, 7.
    QTest::newRow("short last group") << "0837"
                                      << "083007";
    QTest::newRow("two-character group") << "08311"
                                         << "083011";
    // Groups are cut every three characters before parsing, so "ab1" fails as a whole and reads as
    // 0.
    QTest::newRow("not a number reads 0") << "ab1083"
                                          << "000083";
    // -1 kept to 8 bits is 255.
    QTest::newRow("signed group") << "-01"
                                  << "255";
}

void TestCommCrypto::scramblerDecodesGroupsOfThree()
{
    QFETCH(QString, digits);
    QFETCH(QString, sameAs);
    // One byte per started group, (n + 2) / 3; for example, 4 digits give 2 bytes.
    QCOMPARE(TCommCrypto::SimpleDecryptBytes(digits).size(), (digits.size() + 2) / 3);
    QCOMPARE(TCommCrypto::SimpleDecryptBytes(digits), TCommCrypto::SimpleDecryptBytes(sameAs));
}

void TestCommCrypto::startUpUsesSecretSettings()
{
    // Starts from the compiled-in constants, so that only the SIMPLE1 variable can make
    // SimpleEncrypt match the hand-worked "083118".
    TCommCrypto::ResetSimpleConstants();
    {
        ScopedEnv key3("COMM_CIPHER_KEY3", kTestKey.toLatin1());
        // The same values as the first test set {0x1234, 3, 5}, written as three hex words.
        ScopedEnv simple1("COMM_CIPHER_SIMPLE1", "1234 0003 0005");
        // Creating the environment is what makes CommCrypto non-null here, and destroying it at
        // the end of the block clears it again, as the check after the block shows.
        TestEnvironment env;
        QVERIFY(CommCrypto);
        QCOMPARE(CommCrypto->Encrypt(cKey3, QStringLiteral("Test"), true), QStringLiteral("tIfgnUvMVRM="));
        // Key 4 keeps its compiled-in value.
        QVERIFY(CommCrypto->Encrypt(ckey4, QStringLiteral("Test"), true) != QStringLiteral("tIfgnUvMVRM="));
        QCOMPARE(TCommCrypto::SimpleEncrypt(QByteArray("AA")), QByteArray("083118"));

        // INI/Secrets.ini (names in any case); the environment still wins for KEY3.
        writeSecrets(env.baseDir(),
                     "[cipher]\r\nkey3=" + kOtherKey.toLatin1() + "\r\nKey4=" + kTestKey.toLatin1() + "\r\n");
        // Reload so the new file is seen. The TCommCrypto built next takes its keys from the
        // settings: KEY4 from the file and KEY3 still from the variable.
        SecretSettings::reload();
        TCommCrypto fromFile;
        QCOMPARE(fromFile.Encrypt(ckey4, QStringLiteral("Test"), true), QStringLiteral("tIfgnUvMVRM="));
        QCOMPARE(fromFile.Encrypt(cKey3, QStringLiteral("Test"), true), QStringLiteral("tIfgnUvMVRM="));
        // The file values are valid, so no dialog is shown.
        QCOMPARE(env.dialogs().entries.size(), 0);
    }
    QCOMPARE(CommCrypto, nullptr);
}

void TestCommCrypto::malformedSecretStopsStartUp_data()
{
    QTest::addColumn<QByteArray>("envValue");
    QTest::addColumn<QByteArray>("fileContent");
    QTest::addColumn<QString>("name");

    // Start-up reads KEY3 from the environment, and a value that is not hex makes it fail.
    QTest::newRow("environment") << QByteArray("xyz") << QByteArray() << "CIPHER/KEY3";
    // A variable that is set but empty counts as malformed, not as absent.
    QTest::newRow("environment, empty") << QByteArray("") << QByteArray() << "CIPHER/KEY3";
    // Here only the file is bad. The setting is reported as section/key in upper case.
    QTest::newRow("file") << QByteArray() << QByteArray("[CIPHER]\nSIMPLE1=16C2 E745 67Q0\n") << "CIPHER/SIMPLE1";
}

void TestCommCrypto::malformedSecretStopsStartUp()
{
    QFETCH(QByteArray, envValue);
    QFETCH(QByteArray, fileContent);
    QFETCH(QString, name);

    QTemporaryDir dir;
    // Environment rows leave the file out and file rows leave the variable unset, so only one
    // source is bad at a time.
    if (!fileContent.isEmpty())
        writeSecrets(dir.path(), fileContent);
    std::unique_ptr<ScopedEnv> env;
    if (fileContent.isEmpty())
        env = std::make_unique<ScopedEnv>("COMM_CIPHER_KEY3", envValue);
    // Start-up and SecretSettings look for INI/Secrets.ini under this base dir. It is cleared
    // again at the end so later tests use their own.
    AppPaths::setBaseDir(dir.path());
    SecretSettings::reload();
    ScopedRecordingDialogs dialogs;

    StartUp startUp;
    QString failure;
    try {
        // The exception must escape appStartUp; if it does not, failure stays empty and the
        // comparison below fails.
        appStartUp(startUp);
    } catch (const Exception &e) {
        failure = e.message();
    }
    QCOMPARE(failure, QStringLiteral("TCommCrypto.Initialization: Cannot create TCommCrypto instance."));
    QCOMPARE(CommCrypto, nullptr);
    // The logger exists although crypto setup failed, so it was created before the failure.
    QVERIFY(CommLogger);

    // The log file name is the log path, the base name, "_", today's date and ".log".
    QFile log(CommLogger->LogPath() + CommLogger->LogFileBaseName() + u'_' + TestEnvironment::today()
              + QStringLiteral(".log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY2(text.contains("ERROR|Invalid secret setting " + name.toLatin1() + ".\r\n"), text.constData());
    // Neither the bad value nor any built-in key reaches the log.
    if (!envValue.isEmpty())
        QVERIFY(!text.contains(envValue));
    // The bad word from the file row must not appear in the log either.
    QVERIFY(!text.contains("67Q0"));
    for (const char *key : kCipherKeyDefaults)
        QVERIFY(!text.contains(key));
    // The failure is logged and thrown, but no dialog is shown.
    QCOMPARE(dialogs->entries.size(), 0);

    // shutDown releases what start-up set up before it failed.
    startUp.shutDown();
    AppPaths::setBaseDir(QString());
}

void TestCommCrypto::firebirdCredentials()
{
    TestEnvironment env;

    // With no file and no variables set, the compiled-in defaults are returned.
    RCommDbCredentials defaults = FirebirdCredentials();
    QCOMPARE(defaults.User, QLatin1String(kFirebirdUserDefault));
    QCOMPARE(defaults.Password, QLatin1String(kFirebirdPasswordDefault));

    // The file holds the password as cipher text.
    const QString stored = EncryptFirebirdPassword(QStringLiteral("s3cret pw"));
    // The stored form is the cipher text from EncryptFirebirdPassword, never the plain password.
    QVERIFY(!stored.contains(QStringLiteral("s3cret")));
    writeSecrets(env.baseDir(), "[FIREBIRD]\r\nUSER=reader\r\nPASSWORD=" + stored.toLatin1() + "\r\n");
    SecretSettings::reload();
    RCommDbCredentials fromFile = FirebirdCredentials();
    QCOMPARE(fromFile.User, QStringLiteral("reader"));
    QCOMPARE(fromFile.Password, QStringLiteral("s3cret pw"));
    // The password uses kFirebirdPasswordCryptoKey, so the global CommCrypto decrypts it directly
    // with that key.
    QCOMPARE(CommCrypto->Decrypt(kFirebirdPasswordCryptoKey, stored), QStringLiteral("s3cret pw"));

    // The environment gives it in plain text and wins over the file.
    {
        // The colon is kept: the variable's value is used exactly as given.
        ScopedEnv password("COMM_FIREBIRD_PASSWORD", "plain:pw");
        QCOMPARE(FirebirdCredentials().Password, QStringLiteral("plain:pw"));
    }
    // Reloads once the variable is gone, so the settings again come from the file alone.
    SecretSettings::reload();
}

QTEST_MAIN(TestCommCrypto)
#include "tst_commcrypto.moc"
