/*
 * Data-driven Qt tests fix the behaviour of the string helpers: lenient number parsing with a
 * default, splitting by a character or a string with trim and skip-empty options, token walking by
 * position, repeating a pattern to a length and filtering by a byte-sized character set. Each
 * *_data slot builds rows, and its partner slot fetches them by column name and type and compares
 * the result of one call, so both sides must keep the same columns. floatFollowsDecimalSeparator
 * changes the shared format settings, so it restores them before any comparison can end the slot.
 */
#include "common/uCommString.h"
#include "platform/core/FormatSettings.h"

#include <QStringList>
#include <QTest>

#include <climits>

class TestCommString : public QObject
{
    Q_OBJECT

private slots:
    void cleanStrToIntDef_data();
    void cleanStrToIntDef();
    void cleanStrToFloatDef_data();
    void cleanStrToFloatDef();
    void floatFollowsDecimalSeparator();

    void splitStringByChar_data();
    void splitStringByChar();
    void splitStringByStr_data();
    void splitStringByStr();
    void listFormsAppendArrayFormsReplace();
    void getNextTokenWalksTheText();

    void repeatStringToLength_data();
    void repeatStringToLength();
    void keepCharsInSetIgnoresCharactersAbove255();
};

void TestCommString::cleanStrToIntDef_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Default -99 throughout.
    QTest::newRow("empty") << "" << -99;
    QTest::newRow("letters only") << "abc" << -99;
    // Eleven digits overflow int32 and give the default rather than wrapping; "2147483648" is one
    // past INT_MAX, while "-2147483648" on the next row still fits exactly.
    QTest::newRow("eleven digits") << "12345678901" << -99;
    QTest::newRow("just past int32") << "2147483648" << -99;
    QTest::newRow("int32 minimum") << "-2147483648" << INT_MIN;
    QTest::newRow("plus sign") << "+7" << 7;
    // Letters are dropped before parsing: the unit word leaves -12, the comma in "1,234" vanishes
    // to give 1234, and "1e5" becomes "15" because the exponent letter is removed rather than
    // read.
    QTest::newRow("Korean unit word") << QStringLiteral("-12개") << -12;
    QTest::newRow("thousands separator vanishes") << "1,234" << 1234;
    QTest::newRow("exponent letter dropped") << "1e5" << 15;
    // Signs survive the filter, so a sign anywhere but the front, a lone sign or two signs leave
    // text that does not parse and give the default.
    QTest::newRow("sign in the middle") << "12-3" << -99;
    QTest::newRow("sign alone") << "-" << -99;
    QTest::newRow("two signs") << "+-1" << -99;
}

void TestCommString::cleanStrToIntDef()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(CleanStrToIntDef(text, -99), expected);
}

void TestCommString::cleanStrToFloatDef_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // With the separator settings these rows run under, commas vanish and "." is the decimal
    // point; a second point or a point alone fails and gives the default.
    QTest::newRow("thousands and fraction") << "-1,234.5" << -1234.5;
    QTest::newRow("two points") << "1.2.3" << -99.0;
    QTest::newRow("empty") << "" << -99.0;
    QTest::newRow("point alone") << "." << -99.0;
    // The leading blank and the unit are dropped, and a fraction with no whole part still parses
    // to 0.5.
    QTest::newRow("leading point") << " .5 kg" << 0.5;
    QTest::newRow("exponent letter dropped") << "1e5" << 15.0;
    QTest::newRow("Korean unit") << QStringLiteral("3.25원") << 3.25;
}

void TestCommString::cleanStrToFloatDef()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE on doubles compares fuzzily, so values such as 3.25 or -1234.5 need not match bit
    // for bit.
    QCOMPARE(CleanStrToFloatDef(text, -99.0), expected);
}

void TestCommString::floatFollowsDecimalSeparator()
{
    // Only "." survives the character filter, so a "," separator turns every fraction into the
    // default while whole numbers still read.
    const QChar saved = formatSettings().decimalSeparator;
    // The setting is global, so its old value is saved first and put back before any QCOMPARE can
    // end the slot early.
    formatSettings().decimalSeparator = u',';
    const double fraction = CleanStrToFloatDef(QStringLiteral("1.5"), -99.0);
    // The comma is still stripped as a thousands mark even when it is the separator, so "1,5"
    // reads as 15.
    const double commaFraction = CleanStrToFloatDef(QStringLiteral("1,5"), -99.0);
    const double whole = CleanStrToFloatDef(QStringLiteral("42"), -99.0);
    formatSettings().decimalSeparator = saved;
    QCOMPARE(fraction, -99.0);
    QCOMPARE(commaFraction, 15.0);
    QCOMPARE(whole, 42.0);
}

void TestCommString::splitStringByChar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<QStringList>("expected");
    // The character split drops the empty item after a trailing delimiter but keeps empties
    // between delimiters and one before a leading delimiter; empty text gives no items.
    QTest::newRow("no options: trailing delimiter adds nothing")
        << "a,,b," << false << false << QStringList{"a", "", "b"};
    QTest::newRow("skip empty") << "a,,b," << false << true << QStringList{"a", "b"};
    QTest::newRow("leading delimiter") << ",a" << false << false << QStringList{"", "a"};
    QTest::newRow("empty text") << "" << false << false << QStringList{};
    // Trim removes blanks and control characters such as tab and \x01, so the last item is empty,
    // and it is kept because skipEmpty is off.
    QTest::newRow("trim blanks and controls") << " a\t, b ,\x01" << true << false << QStringList{"a", "b", ""};
    // Trimming happens before the empty check, so the all-blank middle item is skipped.
    QTest::newRow("trim then skip") << " a ,  , b" << true << true << QStringList{"a", "b"};
    QTest::newRow("no trim keeps blanks") << " a , b" << false << false << QStringList{" a ", " b"};
    // The platform trim keeps U+3000 (ideographic space), unlike QString::trimmed().
    QTest::newRow("trim keeps U+3000") << QStringLiteral("\u3000a ,b") << true << false
                                       << QStringList{QStringLiteral("\u3000a"), "b"};
}

void TestCommString::splitStringByChar()
{
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(bool, skipEmpty);
    QFETCH(QStringList, expected);
    QStringList list;
    // The list starts empty, so the comparison sees only what this split produced.
    SplitStringByChar(text, u',', list, trim, skipEmpty);
    QCOMPARE(list, expected);
}

void TestCommString::splitStringByStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<QStringList>("expected");
    // Unlike the character split, the string split keeps an empty item after a trailing delimiter
    // and turns empty text into one empty item.
    QTest::newRow("trailing delimiter adds an empty item") << "a,,b,"
                                                           << "," << false << false << QStringList{"a", "", "b", ""};
    QTest::newRow("skip empty") << "a,,b,"
                                << "," << false << true << QStringList{"a", "b"};
    QTest::newRow("empty text is one empty item") << ""
                                                  << "," << false << false << QStringList{""};
    QTest::newRow("empty text skipped") << ""
                                        << "," << false << true << QStringList{};
    // An empty delimiter never matches, so the whole text is a single item.
    QTest::newRow("empty delimiter: whole text") << "a,b"
                                                 << "" << false << false << QStringList{"a,b"};
    QTest::newRow("text delimiter") << "a::b:c::"
                                    << "::" << false << false << QStringList{"a", "b:c", ""};
    // Matching resumes after each found delimiter, so the split happens at the first "::" and the
    // third colon stays with "b".
    QTest::newRow("overlapping delimiter") << "a:::b"
                                           << "::" << false << false << QStringList{"a", ":b"};
    QTest::newRow("trim last item too") << " a || b "
                                        << "||" << true << false << QStringList{"a", "b"};
    // Only the lowercase x matches; the uppercase X stays inside the first item.
    QTest::newRow("case-sensitive delimiter") << "aXbxc"
                                              << "x" << false << false << QStringList{"aXb", "c"};
}

void TestCommString::splitStringByStr()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(bool, trim);
    QFETCH(bool, skipEmpty);
    QFETCH(QStringList, expected);
    QStringList list;
    SplitStringByStr(text, delimiter, list, trim, skipEmpty);
    QCOMPARE(list, expected);
}

void TestCommString::listFormsAppendArrayFormsReplace()
{
    // The QStringList forms append, so "old" stays ahead of the four new items.
    QStringList list{"old"};
    SplitStringByChar(QStringLiteral("a;b"), u';', list, false, false);
    SplitStringByStr(QStringLiteral("c;d"), QStringLiteral(";"), list, false, false);
    QCOMPARE(list, (QStringList{"old", "a", "b", "c", "d"}));

    // The array forms replace: "old" is gone after the first split, and a null string split with
    // skipEmpty leaves the array empty.
    TCommStringArray array{"old"};
    SplitStringByCharToArray(QStringLiteral("a;b"), u';', array, false, false);
    QCOMPARE(array, (QStringList{"a", "b"}));
    SplitStringByStrToArray(QString(), QStringLiteral(";"), array, false, true);
    QVERIFY(array.isEmpty());
}

void TestCommString::getNextTokenWalksTheText()
{
    // Positions are 1-based, and each call moves the position just past the delimiter it consumed.
    int position = 1;
    QCOMPARE(GetNextToken(QStringLiteral("abc"), u';', position), QStringLiteral("abc"));
    QCOMPARE(position, 5); // length + 2 when no delimiter follows

    const QString text = QStringLiteral("ab;;c;");
    position = 1;
    QCOMPARE(GetNextToken(text, u';', position), QStringLiteral("ab"));
    // After "ab" the position 4 lies past the ";" at 3; the next call meets the second ";" at
    // once, returns an empty token and moves to 5.
    QCOMPARE(position, 4);
    QCOMPARE(GetNextToken(text, u';', position), QString());
    QCOMPARE(position, 5);
    QCOMPARE(GetNextToken(text, u';', position), QStringLiteral("c"));
    // The trailing ";" at 6 is consumed, leaving 7, one past the text length of 6.
    QCOMPARE(position, 7);
    // Past the end: nothing, and the position stays.
    QCOMPARE(GetNextToken(text, u';', position), QString());
    QCOMPARE(position, 7);
}

void TestCommString::repeatStringToLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zeros") << "0" << 5 << "00000";
    QTest::newRow("cut to length") << "ab" << 3 << "aba";
    QTest::newRow("length zero") << "ab" << 0 << "";
    QTest::newRow("negative length") << "ab" << -1 << "";
    // An empty pattern could never reach the length, so the result is empty instead of an endless
    // loop.
    QTest::newRow("empty text never loops") << "" << 3 << "";
    // Each syllable counts as one character, so a length of 3 gives both syllables and then the
    // first again.
    QTest::newRow("Korean") << QStringLiteral("가나") << 3 << QStringLiteral("가나가");
}

void TestCommString::repeatStringToLength()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QCOMPARE(RepeatStringToLength(text, length), expected);
}

void TestCommString::keepCharsInSetIgnoresCharactersAbove255()
{
    // U+0161 and U+4E61 share their low byte with "a": a set of byte-sized characters must not
    // match them. U+00E9 is byte-sized and in the set.
    TSysCharSet set("a");
    set.add(0xE9u);
    // Only "a", U+00E9 and the final "a" survive: "b" is not in the set, and the Korean syllable
    // is also above 255.
    QCOMPARE(KeepCharsInSet(QStringLiteral("a\u0161\u4E61\u00E9b가a"), set), QStringLiteral("a\u00E9a"));
    // An empty set keeps nothing, so the result is an empty string.
    QCOMPARE(KeepCharsInSet(QStringLiteral("abc"), TSysCharSet()), QString());
}

// QTEST_APPLESS_MAIN runs the slots without constructing an application object.
QTEST_APPLESS_MAIN(TestCommString)
#include "tst_commstring.moc"
