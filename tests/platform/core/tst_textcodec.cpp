/*
 * Tests TextCodec's conversion between QString and bytes in named code pages. It covers round
 * trips, strict conversion that returns the prefix before the first fault and clears ok, and
 * lenient ANSI conversion. It also covers errors for unknown names and the process-wide ANSI code
 * page setting. cleanup resets that setting after every test function, so no test inherits
 * another's code page.
 */
#include "platform/core/Exception.h"
#include "platform/core/TextCodec.h"
#include "tests/support/TestCodePage.h"

#include <QScopeGuard>
#include <QTest>

class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void defaultIsLocaleCodeSet();
    void roundTrips_data();
    void roundTrips();
    void strictDecode_data();
    void strictDecode();
    void strictEncode_data();
    void strictEncode();
    void lenientAnsi();
    void unknownCodePageRaises();
    void ansiSettingSelectsCodePage();
    void cleanup();
};

namespace {

const QByteArray kJeonCheCp949 = QByteArray::fromHex("C0FCC3BC"); // "전체"
// The same two syllables in UTF-8 take three bytes each, against two each in CP949.
const QByteArray kJeonCheUtf8 = QByteArray::fromHex("ECA084ECB2B4");

} // namespace

void TestTextCodec::cleanup()
{
    // An empty name makes the ANSI code page come from the locale's code set again, as
    // defaultIsLocaleCodeSet shows.
    TextCodec::setAnsiCodePage(QString());
}

void TestTextCodec::defaultIsLocaleCodeSet()
{
    // A null result means LC_ALL was unset, which the guard restores differently from an empty
    // value.
    const QByteArray saved = qgetenv("LC_ALL");
    const auto restore = qScopeGuard([&] {
        if (saved.isNull())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", saved);
    });
    // The C locale calls its code set ANSI_X3.4-1968; the program still writes UTF-8 then.
    qputenv("LC_ALL", "C");
    // Each empty set after qputenv reads the new LC_ALL; without it the earlier choice would
    // remain.
    TextCodec::setAnsiCodePage(QString());
    QCOMPARE(TextCodec::ansiCodePage(), QStringLiteral("UTF-8"));

    qputenv("LC_ALL", "C.UTF-8");
    TextCodec::setAnsiCodePage(QString());
    QCOMPARE(TextCodec::ansiCodePage(), QStringLiteral("UTF-8"));

    // A locale that is not installed falls back too.
    qputenv("LC_ALL", "xx_NOWHERE.ISO-8859-1");
    TextCodec::setAnsiCodePage(QString());
    QCOMPARE(TextCodec::ansiCodePage(), QStringLiteral("UTF-8"));
}

void TestTextCodec::roundTrips_data()
{
    // Each row must encode text to exactly these bytes and decode them back, both with ok set.
    // Names match regardless of case and hyphen ("utf8", "cp949").
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("UTF-8") << "UTF-8" << QStringLiteral("전체") << kJeonCheUtf8;
    QTest::newRow("utf8 spelling") << "utf8" << QStringLiteral("전체") << kJeonCheUtf8;
    // A BOM is an ordinary character to the codec: never added, never dropped.
    QTest::newRow("UTF-8 BOM kept") << "UTF-8" << QStringLiteral("\uFEFFA")
                                    << QByteArray("\xEF\xBB\xBF"
                                                  "A");
    QTest::newRow("UTF-8 outside the BMP") << "UTF-8" << QStringLiteral("a😀") << QByteArray("a\xF0\x9F\x98\x80");
    // "A" is 0x0041 and 전 is U+C804, so little-endian order gives 41 00 04 C8.
    QTest::newRow("UTF-16LE") << "utf-16le" << QStringLiteral("A전") << QByteArray::fromHex("410004C8");
    QTest::newRow("UTF-16BE") << "UTF-16BE" << QStringLiteral("A전") << QByteArray::fromHex("0041C804");
    // U+FEFF in little-endian is FF FE, and it is kept in the bytes.
    QTest::newRow("UTF-16LE BOM kept") << "UTF-16LE" << QStringLiteral("\uFEFFA") << QByteArray::fromHex("FFFE4100");
    QTest::newRow("CP949") << "CP949" << QStringLiteral("전체") << kJeonCheCp949;
    QTest::newRow("cp949 lower case") << "cp949" << QStringLiteral("A 전체\t1") << QByteArray("A \xC0\xFC\xC3\xBC\t1");
    QTest::newRow("ISO-8859-1") << "iso-8859-1" << QStringLiteral("café") << QByteArray("caf\xE9");
    QTest::newRow("empty") << "CP949" << QString() << QByteArray();
}

void TestTextCodec::roundTrips()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    // ok starts false so that each QVERIFY proves the call set it.
    bool ok = false;
    QCOMPARE(TextCodec::encode(text, codePage, &ok), bytes);
    QVERIFY(ok);
    ok = false;
    QCOMPARE(TextCodec::decode(bytes, codePage, &ok), text);
    QVERIFY(ok);
}

void TestTextCodec::strictDecode_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    // before is the text decoded up to the first fault, which decode still returns.
    QTest::addColumn<QString>("before");

    QTest::newRow("UTF-8 bad byte") << "UTF-8"
                                    << QByteArray("ab\xFF"
                                                  "cd")
                                    << "ab";
    QTest::newRow("UTF-8 CP949 bytes") << "UTF-8" << QByteArray("x" + kJeonCheCp949) << "x";
    QTest::newRow("UTF-8 cut at the end") << "UTF-8" << QByteArray("ab\xEC\xA0") << "ab";
    QTest::newRow("UTF-8 overlong") << "UTF-8" << QByteArray("a\xC0\xAF") << "a";
    QTest::newRow("UTF-8 surrogate") << "UTF-8" << QByteArray("a\xED\xA0\x80") << "a";
    QTest::newRow("UTF-8 fault after korean") << "UTF-8" << QByteArray(kJeonCheUtf8 + "\x80") << QStringLiteral("전체");
    // 41 00 decodes to "A"; the last byte 42 has no partner to make a unit.
    QTest::newRow("UTF-16LE odd length") << "UTF-16LE" << QByteArray::fromHex("410042") << "A";
    // 00 D8 is the high surrogate D800, but 42 00 ("B") follows instead of a low one, so decoding
    // stops after "A".
    QTest::newRow("UTF-16LE lone surrogate") << "UTF-16LE" << QByteArray::fromHex("410000D84200") << "A";
    QTest::newRow("CP949 bad lead byte") << "CP949" << QByteArray("a\xFF\xFF") << "a";
    // C0 is a lead byte with no trail byte after it.
    QTest::newRow("CP949 cut at the end") << "CP949" << QByteArray(kJeonCheCp949 + "\xC0") << QStringLiteral("전체");
}

void TestTextCodec::strictDecode()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, before);

    // ok starts true so the check shows decode really cleared it.
    bool ok = true;
    QCOMPARE(TextCodec::decode(bytes, codePage, &ok), before);
    QVERIFY(!ok);
}

void TestTextCodec::strictEncode_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("before");

    const QString loneHigh = QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B");
    QTest::newRow("UTF-8 lone surrogate") << "UTF-8" << loneHigh << QByteArray("A");
    QTest::newRow("UTF-16BE lone surrogate") << "UTF-16BE" << loneHigh << QByteArray::fromHex("0041");
    QTest::newRow("CP949 lone surrogate") << "CP949" << loneHigh << QByteArray("A");
    // 전 becomes C0 FC; the emoji has no CP949 form, so nothing after it is written, not even 체.
    QTest::newRow("CP949 emoji") << "CP949" << QStringLiteral("전😀체") << QByteArray("\xC0\xFC");
    QTest::newRow("Latin-1 korean") << "ISO-8859-1" << QStringLiteral("a전") << QByteArray("a");
}

void TestTextCodec::strictEncode()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, before);

    bool ok = true;
    QCOMPARE(TextCodec::encode(text, codePage, &ok), before);
    QVERIFY(!ok);
}

void TestTextCodec::lenientAnsi()
{
    const ScopedAnsiCodePage cp949(QStringLiteral("CP949"));
    // A character the code page lacks (a surrogate pair counted once) becomes "?".
    QCOMPARE(TextCodec::toAnsiLenient(QStringLiteral("전😀체")), QByteArray("\xC0\xFC?\xC3\xBC"));
    QCOMPARE(TextCodec::toAnsiLenient(QStringLiteral("전체")), kJeonCheCp949);
}

void TestTextCodec::unknownCodePageRaises()
{
    // Known names match regardless of case, as "Cp949" shows.
    QVERIFY(!TextCodec::isKnownCodePage(QStringLiteral("NO-SUCH-CODEPAGE")));
    QVERIFY(TextCodec::isKnownCodePage(QStringLiteral("Cp949")));
    // An unknown name throws EncodingError instead of reporting failure through ok.
    QVERIFY_THROWS_EXCEPTION(EncodingError, TextCodec::encode(QStringLiteral("a"), QStringLiteral("NO-SUCH-CODEPAGE")));
    QVERIFY_THROWS_EXCEPTION(EncodingError, TextCodec::decode(QByteArray("a"), QStringLiteral("NO-SUCH-CODEPAGE")));
    // Even with nothing to convert: a misspelt setting must not pass unnoticed.
    QVERIFY_THROWS_EXCEPTION(EncodingError, TextCodec::decode(QByteArray(), QStringLiteral("NO-SUCH-CODEPAGE")));

    // A known page is set first, so the check at the end can show that a failed set leaves the
    // previous setting in place.
    TextCodec::setAnsiCodePage(QStringLiteral("CP949"));
    try {
        TextCodec::setAnsiCodePage(QStringLiteral("NO-SUCH-CODEPAGE"));
        QFAIL("no exception");
    } catch (const EncodingError &e) {
        QCOMPARE(e.message(), QStringLiteral("TextCodec: Unknown code page \"NO-SUCH-CODEPAGE\"."));
    }
    QCOMPARE(TextCodec::ansiCodePage(), QStringLiteral("CP949"));
}

void TestTextCodec::ansiSettingSelectsCodePage()
{
    TextCodec::setAnsiCodePage(QStringLiteral("cp949"));
    // The name is kept as given, lower case included, while conversion still works.
    QCOMPARE(TextCodec::ansiCodePage(), QStringLiteral("cp949"));
    QCOMPARE(TextCodec::toAnsi(QStringLiteral("전체")), kJeonCheCp949);
    QCOMPARE(TextCodec::fromAnsi(kJeonCheCp949), QStringLiteral("전체"));

    TextCodec::setAnsiCodePage(QStringLiteral("UTF-8"));
    QCOMPARE(TextCodec::toAnsi(QStringLiteral("전체")), kJeonCheUtf8);
    bool ok = true;
    // C0 FC is not valid UTF-8, so once the setting is UTF-8, fromAnsi of the CP949 bytes reports
    // failure.
    TextCodec::fromAnsi(kJeonCheCp949, &ok);
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
