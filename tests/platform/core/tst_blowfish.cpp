/*
 * Checks the Blowfish cipher and the Base64 helpers with Qt Test. It covers one 8-byte block
 * against a fixed expected cipher block, block-by-block independence and key switching, exceptions
 * on misuse, and line-broken Base64 with a lenient decoder. Each data-driven slot pairs a _data
 * method, which adds columns and rows, with a test method that reads them through QFETCH, so every
 * row runs as its own case.
 */
#include "platform/core/Base64Lines.h"
#include "platform/core/Blowfish.h"
#include "platform/core/Exception.h"

#include <QTest>

namespace {

// Sixteen-byte key shared by the cipher tests; setKey throws for 15 and 17 bytes, so a different
// length here would turn passing cases into exceptions.
const QByteArray kTestKey = QByteArray::fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F");

} // namespace

class TestBlowfish : public QObject
{
    Q_OBJECT

private slots:
    void standardVector();
    void blocksAreIndependentAndKeysSwitch();
    void misuseRaises();
    void base64LineBreaks_data();
    void base64LineBreaks();
    void base64LenientDecode_data();
    void base64LenientDecode();
};

void TestBlowfish::standardVector()
{
    const Blowfish cipher(kTestKey);
    const QByteArray plain = QByteArray::fromHex("FEDCBA9876543210");
    // The result is compared as upper-case hex so the expected literal reads as the hex text of
    // the cipher block; the next line checks that decrypt inverts it.
    QCOMPARE(cipher.encrypt(plain).toHex().toUpper(), QByteArray("93142887EE3BE15C"));
    QCOMPARE(cipher.decrypt(QByteArray::fromHex("93142887EE3BE15C")), plain);
}

void TestBlowfish::blocksAreIndependentAndKeysSwitch()
{
    Blowfish cipher(kTestKey);
    // ECB: each block by itself, so a repeated block gives the same cipher block.
    const QByteArray plain = QByteArray::fromHex("FEDCBA98765432100011223344556677FEDCBA9876543210");
    const QByteArray encrypted = cipher.encrypt(plain);
    QCOMPARE(encrypted.left(8).toHex().toUpper(), QByteArray("93142887EE3BE15C"));
    // Bytes 16 to 23 of the plaintext repeat bytes 0 to 7, so with each block enciphered alone
    // their cipher blocks must match; the middle block is left unchecked.
    QCOMPARE(encrypted.mid(16), encrypted.left(8));
    QCOMPARE(cipher.decrypt(encrypted), plain);

    // A new key replaces the schedule entirely; going back gives the first result again.
    cipher.setKey(QByteArray(16, '\x01'));
    QVERIFY(cipher.encrypt(plain) != encrypted);
    cipher.setKey(kTestKey);
    QCOMPARE(cipher.encrypt(plain), encrypted);
    // Zero bytes is a whole number of blocks, so it gives an empty result rather than the
    // exception that 9 or 7 bytes raise.
    QCOMPARE(cipher.encrypt(QByteArray()), QByteArray());
}

void TestBlowfish::misuseRaises()
{
    // A default-constructed cipher has no key, and both encrypt and decrypt must throw until
    // setKey succeeds.
    Blowfish cipher;
    QVERIFY(!cipher.hasKey());
    QVERIFY_THROWS_EXCEPTION(Exception, cipher.encrypt(QByteArray(8, '\0')));
    QVERIFY_THROWS_EXCEPTION(Exception, cipher.setKey(QByteArray(15, '\0')));
    QVERIFY_THROWS_EXCEPTION(Exception, cipher.setKey(QByteArray(17, '\0')));

    cipher.setKey(kTestKey);
    // With a key set, lengths that are not a multiple of 8 are still rejected in both directions.
    QVERIFY_THROWS_EXCEPTION(Exception, cipher.encrypt(QByteArray(9, '\0')));
    QVERIFY_THROWS_EXCEPTION(Exception, cipher.decrypt(QByteArray(7, '\0')));

    // clear drops the key, which returns the object to the keyless state checked above.
    cipher.clear();
    QVERIFY(!cipher.hasKey());
    QVERIFY_THROWS_EXCEPTION(Exception, cipher.decrypt(QByteArray(8, '\0')));
}

void TestBlowfish::base64LineBreaks_data()
{
    QTest::addColumn<int>("byteCount");
    QTest::addColumn<QList<int>>("lineLengths"); // length of each line; CR LF after the 76-long ones

    QTest::newRow("empty") << 0 << QList<int>();
    QTest::newRow("one block") << 8 << QList<int>({12});
    QTest::newRow("72 characters") << 54 << QList<int>({72});
    // 55 bytes make 19 groups of 4, which is 76 characters with padding; a line of exactly 76
    // still ends in CR LF, leaving an empty last piece, hence the 0.
    QTest::newRow("exactly 76 with padding") << 55 << QList<int>({76, 0});
    QTest::newRow("exactly 76 without padding") << 57 << QList<int>({76, 0});
    QTest::newRow("28 code units, 7 blocks") << 56 << QList<int>({76, 0});
    // 80 bytes make 27 groups, 108 characters: one full line of 76, then 32.
    QTest::newRow("40 code units, 10 blocks") << 80 << QList<int>({76, 32});
    QTest::newRow("exactly 152") << 114 << QList<int>({76, 76, 0});
}

void TestBlowfish::base64LineBreaks()
{
    QFETCH(int, byteCount);
    QFETCH(QList<int>, lineLengths);

    QByteArray bytes(byteCount, Qt::Uninitialized);
    for (int i = 0; i < byteCount; ++i)
        bytes[i] = char(i * 37 + 11);
    const QByteArray text = toBase64Lines(bytes);

    // Splitting on LF gives one more piece than there are breaks, so every piece but the last must
    // end with CR and the last must not.
    const QList<QByteArray> lines = text.split('\n');
    QList<int> lengths;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool broken = i + 1 < lines.size();
        QCOMPARE(lines[i].endsWith('\r'), broken);
        lengths.append(int(lines[i].size()) - (broken ? 1 : 0));
    }
    // An empty text splits into one empty piece, which would record a single length of 0; the
    // empty row expects no lines at all.
    if (text.isEmpty())
        lengths.clear();
    QCOMPARE(lengths, lineLengths);
    // With CR LF removed the text must equal Qt's plain Base64, so line breaks are the only
    // difference.
    QCOMPARE(QByteArray(text).replace("\r\n", ""), bytes.toBase64());
    QCOMPARE(fromBase64Lenient(text), bytes);
}

void TestBlowfish::base64LenientDecode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plain") << QByteArray("VGVzdA==") << QByteArray("Test");
    QTest::newRow("line breaks") << QByteArray("VGVz\r\ndA==\r\n") << QByteArray("Test");
    // Blanks, tabs and punctuation outside the Base64 alphabet are skipped rather than rejected.
    QTest::newRow("junk skipped") << QByteArray(" V*G-V z\tdA==!") << QByteArray("Test");
    // The two bytes above 0x7F sit inside a group and are dropped, leaving the same eight Base64
    // characters.
    QTest::newRow("non-ASCII skipped") << QByteArray("VGV\xC3\xA9zdA==") << QByteArray("Test");
    // Without the closing padding the final partial group still decodes to the same two bytes.
    QTest::newRow("missing padding") << QByteArray("VGVzdA") << QByteArray("Test");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestBlowfish::base64LenientDecode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(fromBase64Lenient(text), bytes);
}

QTEST_GUILESS_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
