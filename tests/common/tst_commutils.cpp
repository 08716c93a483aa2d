/*
 * Qt tests fix the behaviour of the common utilities: word-to-bool parsing, the exact bool texts,
 * rounding to powers of ten and to multiples along with the errors raised on overflow, searches in
 * string and pair arrays that fold only ASCII letters, pair splitting, and the find-by-kind codes
 * and captions. Two anonymous-namespace helpers support them: one lets data rows name a rounding
 * routine as a string, and one flattens pair arrays into "key|value" lists for comparison.
 * findByKindCaption first reads the built-in captions, then builds a TestEnvironment, writes a
 * message file into its base directory and loads that file for category 1, so all catalogue setup
 * happens inside that slot.
 */
#include "common/uCommMessages.h"
#include "common/uCommUtils.h"
#include "platform/core/Exception.h"
#include "tests/support/TestEnvironment.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <QFile>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Joins each pair as Key|Value so a pair array can be compared with a QStringList and shows
// readable differences; an empty pair becomes "|".
QStringList flatten(const TCommStringPairArray &pairs)
{
    QStringList items;
    for (const RCommStringPair &pair : pairs)
        items.append(pair.Key + u'|' + pair.Value);
    return items;
}

// Dispatches on the routine name so one data table covers all six routines. The power routines get
// arg truncated to int, while the multiple routines get the raw double, which lets NaN and
// negative factors reach them. An unknown name aborts through qFatal, which never returns.
long double roundBy(const QString &routine, long double value, double arg)
{
    const int n = int(arg);
    if (routine == QLatin1String("CeilToPow10"))
        return CeilToPow10(value, n);
    if (routine == QLatin1String("RoundToPow10"))
        return RoundToPow10(value, n);
    if (routine == QLatin1String("FloorToPow10"))
        return FloorToPow10(value, n);
    if (routine == QLatin1String("CeilToMultiple"))
        return CeilToMultiple(value, arg);
    if (routine == QLatin1String("RoundToMultiple"))
        return RoundToMultiple(value, arg);
    if (routine == QLatin1String("FloorToMultiple"))
        return FloorToMultiple(value, arg);
    qFatal("unknown routine");
}

} // namespace

class TestCommUtils : public QObject
{
    Q_OBJECT

private slots:
    void boolWords_data();
    void boolWords();
    void boolTexts();

    void rounding_data();
    void rounding();
    void roundingIsBase2Extended();
    void roundingNearTheInt64Limit();
    void roundingOverflowRaises_data();
    void roundingOverflowRaises();

    void searchesFoldOnlyAToZAndFindTheFirst();
    void appendAndConvert();
    void ensureIntegerArrayLength();
    void splitToStringPairs_data();
    void splitToStringPairs();

    void findByKindToCode();
    void findByKindCaption();
};

void TestCommUtils::boolWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<bool>("trueFalse");
    QTest::newRow("yes") << "yes" << false << true << true;
    // "Y" is not one of the words, so both parsers return whatever default they were given.
    QTest::newRow("Y is no word: default true") << "Y" << true << true << true;
    QTest::newRow("Y is no word: default false") << "Y" << false << false << false;
    QTest::newRow("NO") << "No" << true << false << false;
    // Korean words for yes/no and true/false are recognised alongside the English ones.
    QTest::newRow("예") << QStringLiteral("예") << false << true << true;
    QTest::newRow("아니오") << QStringLiteral("아니오") << true << false << false;
    // Each parser knows only its own pair of words, so true/false text gives YesNoToBoolDef its
    // default, and the reverse.
    QTest::newRow("true") << "tRUE" << false << false << true;
    QTest::newRow("false") << "FALSE" << true << true << false;
    QTest::newRow("참") << QStringLiteral("참") << false << false << true;
    QTest::newRow("거짓") << QStringLiteral("거짓") << true << true << false;
    // Blanks are not trimmed: a known word with a space before or after it is unknown and gives
    // the default false.
    QTest::newRow("leading blank") << " yes" << false << false << false;
    QTest::newRow("trailing blank") << "true " << false << false << false;
    // Matching ignores case only for ASCII letters, so full-width letters give the default.
    QTest::newRow("full-width letters are not folded") << QStringLiteral("ＹＥＳ") << false << false << false;
    QTest::newRow("dotless i is no i") << QStringLiteral("TRUE\u0131") << false << false << false;
    // Empty text is no word and returns the default, here true.
    QTest::newRow("empty") << "" << true << true << true;
}

void TestCommUtils::boolWords()
{
    QFETCH(QString, text);
    QFETCH(bool, defaultValue);
    QFETCH(bool, yesNo);
    QFETCH(bool, trueFalse);
    QCOMPARE(YesNoToBoolDef(text, defaultValue), yesNo);
    QCOMPARE(TrueFalseToBoolDef(text, defaultValue), trueFalse);
}

void TestCommUtils::boolTexts()
{
    // The exact spellings are stored in settings files.
    QCOMPARE(BoolToTrueFalseStr(true), QStringLiteral("True"));
    QCOMPARE(BoolToTrueFalseStr(false), QStringLiteral("False"));
    QCOMPARE(BoolToInt(true), 1);
    // Any non-zero int, including negatives, counts as true.
    QVERIFY(IntToBool(-5));
    QVERIFY(!IntToBool(0));
    QCOMPARE(IntMin(INT_MIN, 0), INT_MIN);
    QCOMPARE(IntMax(-1, -2), -1);
    QCOMPARE(IIF(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
}

void TestCommUtils::rounding_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("arg"); // n for the power routines, the factor for the multiples
    QTest::addColumn<double>("expected");
    // With n=2 the value rounds to hundreds, and halves go toward +infinity: 1250 gives 1300 but
    // -1250 gives -1200, and only -1251 reaches -1300.
    QTest::newRow("round half up") << "RoundToPow10" << 1250.0 << 2.0 << 1300.0;
    QTest::newRow("round negative half toward +inf") << "RoundToPow10" << -1250.0 << 2.0 << -1200.0;
    QTest::newRow("round negative past half") << "RoundToPow10" << -1251.0 << 2.0 << -1300.0;
    QTest::newRow("round 2.5") << "RoundToPow10" << 2.5 << 0.0 << 3.0;
    QTest::newRow("round -2.5") << "RoundToPow10" << -2.5 << 0.0 << -2.0;
    QTest::newRow("round -2.51") << "RoundToPow10" << -2.51 << 0.0 << -3.0;
    // A negative n rounds after the point: 1234.5678 at n=-2 gives 1234.57, compared fuzzily as a
    // double.
    QTest::newRow("round to hundredths") << "RoundToPow10" << 1234.5678 << -2.0 << 1234.57;
    QTest::newRow("ceil") << "CeilToPow10" << 1201.0 << 2.0 << 1300.0;
    // Ceil goes toward +infinity, so a negative value only loses its fraction: -1299 ceiled to
    // hundreds is -1200.
    QTest::newRow("ceil negative truncates") << "CeilToPow10" << -1299.0 << 2.0 << -1200.0;
    QTest::newRow("ceil exact stays") << "CeilToPow10" << 1200.0 << 2.0 << 1200.0;
    QTest::newRow("ceil to thousands") << "CeilToPow10" << 1.0 << 3.0 << 1000.0;
    QTest::newRow("floor") << "FloorToPow10" << 1299.0 << 2.0 << 1200.0;
    // Floor goes toward -infinity: -1201 floored to hundreds is -1300.
    QTest::newRow("floor negative") << "FloorToPow10" << -1201.0 << 2.0 << -1300.0;
    QTest::newRow("floor to tenths") << "FloorToPow10" << 0.99 << -1.0 << 0.9;
    QTest::newRow("ceil multiple") << "CeilToMultiple" << 7.0 << 5.0 << 10.0;
    // The multiple routines follow the same rules with the factor in place of the power: -7.5 is
    // -1.5 fives, and its half rounds up to -1 five, giving -5.
    QTest::newRow("round multiple, negative half") << "RoundToMultiple" << -7.5 << 5.0 << -5.0;
    QTest::newRow("round multiple, half") << "RoundToMultiple" << 12.5 << 5.0 << 15.0;
    QTest::newRow("floor multiple negative") << "FloorToMultiple" << -7.0 << 5.0 << -10.0;
    // A zero, negative or NaN factor is not used, and the value comes back unchanged.
    QTest::newRow("factor 0 leaves the value") << "FloorToMultiple" << 7.0 << 0.0 << 7.0;
    QTest::newRow("negative factor leaves the value") << "CeilToMultiple" << 7.3 << -5.0 << 7.3;
    QTest::newRow("NaN factor leaves the value")
        << "RoundToMultiple" << 7.3 << std::numeric_limits<double>::quiet_NaN() << 7.3;
}

void TestCommUtils::rounding()
{
    QFETCH(QString, routine);
    QFETCH(double, value);
    QFETCH(double, arg);
    QFETCH(double, expected);
    // The routines return long double; the result is narrowed to double for the fuzzy compare
    // against the table value.
    QCOMPARE(double(roundBy(routine, value, arg)), expected);
}

void TestCommUtils::roundingIsBase2Extended()
{
    // 1.25 / 0.1 and 0.125 / 0.01 fall just below a half in 80-bit arithmetic; in plain double
    // arithmetic they reach it and would round up to 1.3 and 0.13.
    QVERIFY(std::fabs(double(RoundToPow10(1.25, -1)) - 1.2) < 1e-9);
    QVERIFY(std::fabs(double(RoundToPow10(0.125, -2)) - 0.12) < 1e-9);
    // The power is held as a double, so the result is 12 times the double nearest 0.1.
    QVERIFY(RoundToPow10(1.25, -1) == 12.0L * static_cast<long double>(0.1));
}

void TestCommUtils::roundingNearTheInt64Limit()
{
    // The largest quotient that converts; ceiling it needs one past the int64 range.
    const long double justBelow = 0x1p63L - 0.5L;
    // The ceiling lands exactly on 2^63 and comes back as a value, even though the largest int64
    // is 2^63 - 1.
    QVERIFY(CeilToPow10(justBelow, 0) == 0x1p63L);
    // The mirror case: the floor of the negative quotient gives -2^63.
    QVERIFY(FloorToPow10(-justBelow, 0) == -0x1p63L);
}

void TestCommUtils::roundingOverflowRaises_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("arg");
    const double inf = std::numeric_limits<double>::infinity();
    // Every row must raise InvalidOpError: quotients beyond the int64 range, exactly plus or minus
    // 2^63, 1e5 divided by 1e-15, NaN and infinity.
    QTest::newRow("1e30") << "RoundToPow10" << 1e30 << 0.0;
    QTest::newRow("2^63") << "FloorToPow10" << 0x1p63 << 0.0;
    QTest::newRow("negative 2^63") << "CeilToPow10" << -0x1p63 << 0.0;
    QTest::newRow("small power") << "CeilToPow10" << 1e5 << -15.0;
    QTest::newRow("NaN") << "RoundToPow10" << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("infinity") << "FloorToPow10" << inf << 2.0;
    // 1e17 / 0.001 is 1e20, beyond int64, and the message names the routine that was called, here
    // RoundToMultiple.
    QTest::newRow("multiple names itself") << "RoundToMultiple" << 1e17 << 0.001;
    QTest::newRow("ceil multiple") << "CeilToMultiple" << 1e30 << 5.0;
    QTest::newRow("floor multiple") << "FloorToMultiple" << -1e30 << 5.0;
}

void TestCommUtils::roundingOverflowRaises()
{
    QFETCH(QString, routine);
    QFETCH(double, value);
    QFETCH(double, arg);
    try {
        roundBy(routine, value, arg);
        // Reaching this line means nothing was thrown, and QFAIL ends the slot.
        QFAIL("no exception");
    } catch (const InvalidOpError &e) {
        // The message is the routine name followed by fixed text, so the names in roundBy must
        // match the names the routines report.
        QCOMPARE(e.message(), routine + QStringLiteral(": Invalid floating point operation."));
    }
}

void TestCommUtils::searchesFoldOnlyAToZAndFindTheFirst()
{
    // Only A to Z fold: "aBc" finds "abc" at index 1 before "ABC", while "école" misses "École"
    // because É is not folded.
    const TCommStringArray strings{QStringLiteral("École"), QStringLiteral("abc"), QStringLiteral("ABC")};
    QCOMPARE(IndexOfStringArray(strings, QStringLiteral("aBc")), 1);
    QCOMPARE(IndexOfStringArray(strings, QStringLiteral("école")), -1);
    QCOMPARE(IndexOfStringArray(strings, QStringLiteral("École")), 0);

    TCommStringPairArray pairs;
    AppendStringPair(pairs, QStringLiteral("key"), QStringLiteral("first"));
    AppendStringPair(pairs, QStringLiteral("KEY"), QStringLiteral("second"));
    AppendStringPair(pairs, QStringLiteral("지점"), QStringLiteral("branch"));
    // Keys fold the same way, so "Key" matches "key" at 0 and the later duplicate "KEY" is never
    // reached.
    QCOMPARE(IndexOfStringPairKey(pairs, QStringLiteral("Key")), 0);
    QCOMPARE(GetStringPairValue(pairs, QStringLiteral("KEY"), QStringLiteral("d")), QStringLiteral("first"));
    QCOMPARE(GetStringPairValue(pairs, QStringLiteral("지점"), QStringLiteral("d")), QStringLiteral("branch"));
    // A missing key returns the default passed in, and a trailing blank in the key below also
    // makes it miss.
    QCOMPARE(GetStringPairValue(pairs, QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(IndexOfStringPairKey(pairs, QStringLiteral("key ")), -1);
}

void TestCommUtils::appendAndConvert()
{
    TCommStringArray strings;
    // The append helpers return the index of the element they added.
    QCOMPARE(AppendStringArray(strings, QStringLiteral("a")), 0);
    QCOMPARE(AppendStringArray(strings, QStringLiteral("b")), 1);

    QObject first;
    TCommObjectArray objects;
    QCOMPARE(AppendObjectArray(objects, &first), 0);
    // nullptr is stored like any other pointer and gets its own index.
    QCOMPARE(AppendObjectArray(objects, nullptr), 1);
    QCOMPARE(objects.at(0), &first);

    TCommStringPairArray pairs{{QStringLiteral("old"), QStringLiteral("x")}};
    // The conversion replaces the pair array's content, dropping "old", and uses each string as
    // both key and value.
    StringArrayToPairArray(strings, pairs);
    QCOMPARE(flatten(pairs), (QStringList{"a|a", "b|b"}));

    ClearStringPairArray(pairs);
    ClearStringArray(strings);
    QVERIFY(pairs.isEmpty() && strings.isEmpty());
}

void TestCommUtils::ensureIntegerArrayLength()
{
    TCommIntegerArray values{1, 2, 3, 4, 5};
    // The array only grows: a longer array keeps all five values, and a shorter one is padded with
    // the fill value -1 up to the length.
    EnsureIntegerArrayLength(values, 3, -1);
    QCOMPARE(values, (TCommIntegerArray{1, 2, 3, 4, 5}));
    values = {1, 2};
    EnsureIntegerArrayLength(values, 4, -1);
    QCOMPARE(values, (TCommIntegerArray{1, 2, -1, -1}));
}

void TestCommUtils::splitToStringPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<QStringList>("expected"); // "key|value"
    // Text is split on ";" and each item at its first "=". With skipEmpty the empty item after the
    // trailing delimiter is dropped; without it that item becomes the empty pair "|".
    QTest::newRow("trailing delimiter skipped") << "a=1;b=2;" << true << true << QStringList{"a|1", "b|2"};
    QTest::newRow("trailing delimiter kept") << "a=1;b=2;" << true << false << QStringList{"a|1", "b|2", "|"};
    // Trim applies to keys only, so the value keeps " 1 " with its blanks.
    QTest::newRow("keys trimmed, values never") << "a = 1 ;b=2" << true << true << QStringList{"a| 1 ", "b|2"};
    QTest::newRow("no trim") << " a =1" << false << true << QStringList{" a |1"};
    // An item with no "=" is stored with an empty value and then ends the split, so "b=2" is never
    // read.
    QTest::newRow("item without separator ends the split") << "a=1;c;b=2" << true << true << QStringList{"a|1", "c|"};
    // An empty item also ends the split, whether or not it is kept as an empty pair.
    QTest::newRow("empty item ends the split") << "a=1;;b=2" << true << true << QStringList{"a|1"};
    QTest::newRow("empty item kept, then ends") << "a=1;;b=2" << true << false << QStringList{"a|1", "|"};
    // An item with an empty key is skipped under skipEmpty and the split goes on, unlike an empty
    // item.
    QTest::newRow("empty key skipped") << "=1;b=2" << true << true << QStringList{"b|2"};
    QTest::newRow("empty key kept") << "=1;b=2" << true << false << QStringList{"|1", "b|2"};
    QTest::newRow("blank key trimmed then skipped") << "  =1;b=2" << true << true << QStringList{"b|2"};
    QTest::newRow("later separators in the value") << "a=1=2" << true << true << QStringList{"a|1=2"};
    // Empty text gives one empty pair unless skipEmpty is on.
    QTest::newRow("empty text") << "" << true << false << QStringList{"|"};
    QTest::newRow("empty text skipped") << "" << true << true << QStringList{};
}

void TestCommUtils::splitToStringPairs()
{
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(bool, skipEmpty);
    QFETCH(QStringList, expected);
    // No expected list contains "old", so the target is replaced, not appended to.
    TCommStringPairArray pairs{{QStringLiteral("old"), QStringLiteral("x")}};
    SplitToStringPairs(text, pairs, QStringLiteral(";"), QStringLiteral("="), trim, skipEmpty);
    QCOMPARE(flatten(pairs), expected);
}

void TestCommUtils::findByKindToCode()
{
    // Kinds 1 to 3 keep their number, 4 maps to 9, and -1, 0 and 5 map to 0.
    const QList<int> codes{FindByKindToCode(-1), FindByKindToCode(0), FindByKindToCode(1), FindByKindToCode(2),
                           FindByKindToCode(3),  FindByKindToCode(4), FindByKindToCode(5)};
    QCOMPARE(codes, (QList<int>{0, 0, 1, 2, 3, 9, 0}));
}

void TestCommUtils::findByKindCaption()
{
    // No catalogue at all: the built-in texts.
    QCOMPARE(FindByKindCaption(2, 0), QStringLiteral("명칭"));

    // The environment is built only after the built-in check above, and the QVERIFY below confirms
    // CommMsg exists once it is.
    TestEnvironment env;
    QVERIFY(CommMsg);
    // Kinds 0 and 5 have no caption and give an empty string.
    QCOMPARE(FindByKindCaption(0, 0), QString());
    QCOMPARE(FindByKindCaption(1, 0), QStringLiteral("코드"));
    QCOMPARE(FindByKindCaption(2, 0), QStringLiteral("명칭"));
    QCOMPARE(FindByKindCaption(3, 0), QStringLiteral("별칭"));
    QCOMPARE(FindByKindCaption(4, 0), QStringLiteral("전체"));
    QCOMPARE(FindByKindCaption(5, 0), QString());

    // A language in category 1 answers with its own numbers 9, 11, 12 and 4.
    const QString path = env.baseDir() + QStringLiteral("ENGLISH.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each line is "number:text" with CRLF endings; the numbers are the message numbers the kinds
    // look up in this language.
    file.write("4:All\r\n9:Code\r\n11:Name\r\n12:Alias\r\n");
    file.close();
    // The loaded language is bound to category 1, so category 1 reads this file while category 0
    // still returns the built-in text, as the last check shows.
    CommMsg->SetLangIdxOfCategory(1, CommMsg->LoadMessageOrRaise(path, 0, false, false));
    QCOMPARE(FindByKindCaption(1, 1), QStringLiteral("Code"));
    QCOMPARE(FindByKindCaption(2, 1), QStringLiteral("Name"));
    QCOMPARE(FindByKindCaption(3, 1), QStringLiteral("Alias"));
    QCOMPARE(FindByKindCaption(4, 1), QStringLiteral("All"));
    QCOMPARE(FindByKindCaption(2, 0), QStringLiteral("명칭"));
}

// QTEST_MAIN constructs an application object before running the slots.
QTEST_MAIN(TestCommUtils)
#include "tst_commutils.moc"
