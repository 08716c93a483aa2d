/*
 * Checks the number-scale helper: rounding a Currency at a named decimal position (adjust codes),
 * rounding it to a multiple of a step (multiple codes), scaling by powers of ten through one-digit
 * codes, building code and caption lists, and raising InvalidOpError when a result leaves the
 * Currency range. Data slots supply string codes with expected results, and the matching slot runs
 * them. The cur helper turns each double into a Currency, so every comparison is exact in the
 * scaled integer. Captions come from a loaded message catalogue when a category with a language is
 * passed, and from built-in texts for category 0.
 */
#include "common/uCommMessages.h"
#include "common/uCommNumberScale.h"
#include "platform/core/Exception.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"

#include <QStringList>
#include <QTest>

#include <limits>

namespace {

// Converts through tryFromDouble and stops the whole run with qFatal if that fails, so every table
// value must be representable as a Currency.
Currency cur(double value)
{
    Currency c;
    if (!Currency::tryFromDouble(value, c))
        qFatal("no Currency value");
    return c;
}

// The largest and smallest Currency amounts, built directly from the int64 limits of the scaled
// value. The overflow rows use them to check that a result past either end raises, while results
// that move back inside the range do not.
constexpr Currency kMax = Currency::fromScaled(std::numeric_limits<std::int64_t>::max());
constexpr Currency kMin = Currency::fromScaled(std::numeric_limits<std::int64_t>::min());

// Joins each pair as "Key|Value" so that a whole slice of a list compares as one QStringList, and
// a failure shows which entry differs.
QStringList flatten(const TCommStringPairArray &pairs)
{
    QStringList items;
    for (const RCommStringPair &pair : pairs)
        items.append(pair.Key + u'|' + pair.Value);
    return items;
}

} // namespace

class TestCommNumberScale : public QObject
{
    Q_OBJECT

private slots:
    void adjustCodes_data();
    void adjustCodes();
    void everyAdjustTypeInOrder();
    void adjustTypeOutsideTheTableLeavesTheValue();

    void scaling_data();
    void scaling();

    void lists();
    void captionsFromTheCatalogue();
    void multipleTypeTests();

    void overflowRaises_data();
    void overflowRaises();
    void edgesWithinRangeStay();
};

// C rounds toward +infinity, T toward -infinity, and R to the nearest with halves toward
// +infinity, as the negative rows show. On -1234.5, C1 adjusts at the tens to -1230 and T1 to
// -1240, and R1 turns -25 into -20. The multiple forms act on the step itself, so C1000 moves
// 1234.5 up to 2000.
void TestCommNumberScale::adjustCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("adjusted");
    QTest::addColumn<double>("multiple");
    // Adjust codes keep the digits above ten times the named position; multiple codes round to
    // the step itself.
    QTest::newRow("C1000") << "C1000" << 1234.5 << 10000.0 << 2000.0;
    QTest::newRow("R1 half up") << "R1" << 25.0 << 30.0 << 25.0;
    QTest::newRow("R1 negative half toward +inf") << "R1" << -25.0 << -20.0 << -25.0;
    // R1 adjusts at the tens, so -2.5 becomes 0. Its multiple form rounds to a whole step, and the
    // half goes up to -2.
    QTest::newRow("R1 multiple negative half") << "R1" << -2.5 << 0.0 << -2.0;
    QTest::newRow("T1 negative away from zero") << "T1" << -1234.5 << -1240.0 << -1235.0;
    QTest::newRow("C1 negative toward zero") << "C1" << -1234.5 << -1230.0 << -1234.0;
    // A value already on the cut stays put. 0.3 arrives as an exact four-decimal Currency, so
    // truncating at the tenths does not drop it to 0.2.
    QTest::newRow("T0.01 exact stays") << "T0.01" << 0.3 << 0.3 << 0.3;
    QTest::newRow("T0.01") << "T0.01" << 0.37 << 0.3 << 0.37;
    // R0.0001 rounds at the thousandths. 1.2345 sits on the half and goes up to 1.235, and -1.2345
    // also goes up, to -1.234.
    QTest::newRow("R0.0001") << "R0.0001" << 1.2345 << 1.235 << 1.2345;
    QTest::newRow("R0.0001 negative half") << "R0.0001" << -1.2345 << -1.234 << -1.2345;
    // As a double, 1.005 lies just under the half, but the Currency value is exact, so rounding at
    // the hundredths gives 1.01.
    QTest::newRow("R0.001 decimal half") << "R0.001" << 1.005 << 1.01 << 1.005;
    // The 0.25, 5000 and 0.0005 steps exist only as multiple codes, so AdjustNumber leaves the
    // value. MultipleAdjustNumber moves 1.125 up to 1.25, -0.1 down to -0.25, 1 up to 5000 and
    // 0.0001 up to 0.0005.
    QTest::newRow("R0.25") << "R0.25" << 1.125 << 1.125 << 1.25;
    QTest::newRow("T0.25 negative") << "T0.25" << -0.1 << -0.1 << -0.25;
    QTest::newRow("C5000") << "C5000" << 1.0 << 1.0 << 5000.0;
    // 0.15 is already a multiple of 0.05, so truncating keeps it.
    QTest::newRow("T0.05 exact stays") << "T0.05" << 0.15 << 0.15 << 0.15;
    QTest::newRow("C0.0005") << "C0.0005" << 0.0001 << 0.0001 << 0.0005;
    // Codes must match exactly. An empty code, lower case, an unknown position or letter, or a
    // trailing blank all leave the value unchanged in both functions, without an exception.
    QTest::newRow("empty code") << "" << 1234.5 << 1234.5 << 1234.5;
    QTest::newRow("lower case") << "c1000" << 1234.5 << 1234.5 << 1234.5;
    QTest::newRow("unknown position") << "C2" << 1234.5 << 1234.5 << 1234.5;
    QTest::newRow("unknown rule letter") << "X1" << 1234.5 << 1234.5 << 1234.5;
    QTest::newRow("trailing blank") << "R1 " << 1234.5 << 1234.5 << 1234.5;
}

// Each row runs the adjust form and the multiple form of the same string code on the same input.
void TestCommNumberScale::adjustCodes()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(double, adjusted);
    QFETCH(double, multiple);
    TCommNumberScale scale;
    QCOMPARE(scale.AdjustNumber(code, cur(value)), cur(adjusted));
    QCOMPARE(scale.MultipleAdjustNumber(code, cur(value)), cur(multiple));
}

void TestCommNumberScale::everyAdjustTypeInOrder()
{
    // 1234.5678 under each of the 24 rules, in ordinal order (C, R, T of 1000 .. 0.0001): a
    // table entry out of place shows here.
    const double expected[] = {10000,  0,      0,       2000,    1000,    1000,     1300,     1200,
                               1200,   1240,   1230,    1230,    1235,    1235,     1234,     1234.6,
                               1234.6, 1234.5, 1234.57, 1234.57, 1234.56, 1234.568, 1234.568, 1234.567};
    // Each position rounds at ten times itself. The three 1000 rules act at the ten-thousands
    // (10000, 0, 0), and the three 0.0001 rules act at the thousandths (1234.568, 1234.568,
    // 1234.567).
    TCommNumberScale scale;
    TCommStringPairArray list;
    TCommNumberScale::GetAdjustNumberList(list, 0);
    // Ordinal 0 is aatNone, which is checked separately after the loop.
    for (int ordinal = 1; ordinal < TCommNumberScale::AdjustTypeCount; ++ordinal) {
        const auto type = static_cast<ECommAdjustNumberType>(ordinal);
        QCOMPARE(scale.AdjustNumber(type, cur(1234.5678)), cur(expected[ordinal - 1]));
        // The list's codes read back as their own types.
        const RCommStringPair &pair = list[ordinal <= aatTrunc_1 ? ordinal - 1 : ordinal];
        QCOMPARE(TCommNumberScale::AdjustNumber_Code2Type(pair.Key), type);
    }
    // The named routine gives the same 1234.56 as the T0.001 entry in the table, truncating at the
    // hundredths.
    QCOMPARE(TCommNumberScale::AdjustNumber_Trunc_0_001(cur(1234.5678)), cur(1234.56));
    QCOMPARE(scale.AdjustNumber(aatNone, cur(1234.5678)), cur(1234.5678));
}

// Ordinal 25 is one past the last adjust rule, and 52 equals the length of the multiple list. Both
// pass through unchanged instead of raising.
void TestCommNumberScale::adjustTypeOutsideTheTableLeavesTheValue()
{
    TCommNumberScale scale;
    for (const int ordinal : {25, 255})
        QCOMPARE(scale.AdjustNumber(static_cast<ECommAdjustNumberType>(ordinal), cur(1234.5)), cur(1234.5));
    QCOMPARE(scale.MultipleAdjustNumber(static_cast<ECommMultipleAdjustNumberType>(52), cur(1.5)), cur(1.5));
}

// Codes 1 to 3 scale down: ScaledNumber divides by 10, 100 or 1000, and UnscaledNumber multiplies
// back. Codes 7, 8 and 9 do the reverse by 1000, 100 and 10. Results keep four decimals with
// halves to even, so 0.0005/10 = 0.00005 becomes 0 and 0.0015/10 = 0.00015 becomes 0.0002.
void TestCommNumberScale::scaling_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("scaled");
    QTest::addColumn<double>("unscaled");
    QTest::addColumn<int>("precision"); // ScaleCode2Precision with the default 5
    QTest::newRow("0") << "0" << 1.5 << 1.5 << 1.5 << 0;
    QTest::newRow("1 half to even down") << "1" << 0.0005 << 0.0 << 0.005 << 1;
    QTest::newRow("1 half to even up") << "1" << 0.0015 << 0.0002 << 0.015 << 1;
    QTest::newRow("2 negative half to even") << "2" << -0.015 << -0.0002 << -1.5 << 2;
    QTest::newRow("3") << "3" << 0.0015 << 0.0 << 1.5 << 3;
    // Only codes 0 to 3 report their own digit as the precision. Codes 7 to 9, unknown codes and
    // the empty code report the fallback of 5 passed in.
    QTest::newRow("9") << "9" << 1.5 << 15.0 << 0.15 << 5;
    QTest::newRow("8") << "8" << 1.5 << 150.0 << 0.015 << 5;
    QTest::newRow("7") << "7" << 1.5 << 1500.0 << 0.0015 << 5;
    // 0.15/1000 = 0.00015 also lies on a half and goes to the even 0.0002.
    QTest::newRow("7 divides half to even") << "7" << 0.15 << 150.0 << 0.0002 << 5;
    QTest::newRow("unknown") << "4" << 1.5 << 1.5 << 1.5 << 5;
    QTest::newRow("empty") << "" << 1.5 << 1.5 << 1.5 << 5;
}

void TestCommNumberScale::scaling()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(double, scaled);
    QFETCH(double, unscaled);
    QFETCH(int, precision);
    // These three functions are static, so this slot needs no instance.
    QCOMPARE(TCommNumberScale::ScaledNumber(code, cur(value)), cur(scaled));
    QCOMPARE(TCommNumberScale::UnscaledNumber(code, cur(value)), cur(unscaled));
    QCOMPARE(TCommNumberScale::ScaleCode2Precision(code, 5), precision);
}

void TestCommNumberScale::lists()
{
    // The list starts with a leftover pair. The exact results below show that each list getter
    // replaces the contents instead of appending.
    TCommStringPairArray list{{"stale", "pair"}};
    TCommNumberScale::GetNumberScaleList(list, 0);
    QCOMPARE(flatten(list), QStringList({"0|정수", "1|이하1자리", "2|이하2자리", "3|이하3자리"}));
    // The upper list puts 7, 8 and 9 in front of the four lower codes.
    TCommNumberScale::GetNumberScaleListWithUpper(list, 0);
    QCOMPARE(flatten(list),
             QStringList(
                 {"7|이상3자리", "8|이상2자리", "9|이상1자리", "0|정수", "1|이하1자리", "2|이하2자리", "3|이하3자리"}));

    TCommNumberScale::GetAdjustNumberList(list, 0);
    // 24 rules plus the pass-through entry "" in the middle.
    QCOMPARE(list.size(), 25);
    QCOMPARE(flatten(list.mid(0, 3)), QStringList({"C1000|1000올림", "R1000|1000반올림", "T1000|1000내림"}));
    QCOMPARE(flatten(list.mid(11, 3)), QStringList({"T1|1내림", "|그대로", "C0.1|0.1올림"}));
    QCOMPARE(flatten(list.mid(24)), QStringList({"T0.0001|0.0001내림"}));

    // The multiple list starts with the pass-through entry, so each code's ordinal equals its
    // index, and the loop below reads every code back to its index.
    TCommNumberScale::GetMultipleAdjustNumberList(list, 0);
    QCOMPARE(list.size(), 52);
    QCOMPARE(flatten(list.mid(0, 2)), QStringList({"|그대로", "C1000|1000올림"}));
    QCOMPARE(flatten(list.mid(25, 2)), QStringList({"C5000|5000올림", "R5000|5000반올림"}));
    QCOMPARE(flatten(list.mid(50)), QStringList({"R0.25|0.25반올림", "T0.25|0.25내림"}));
    for (int ordinal = 0; ordinal < TCommNumberScale::MultipleAdjustTypeCount; ++ordinal)
        QCOMPARE(int(TCommNumberScale::MultipleAdjustNumber_Code2Type(list[ordinal].Key)), ordinal);

    // For scales 0 and 3 the default is the truncate rule that cuts at that many decimals: T0.1
    // cuts at the units, T0.0001 at the thousandths. 4 and -1 give aatNone.
    QCOMPARE(TCommNumberScale::DefaultAdjustNumberTypeOfScale(0), aatTrunc_0_1);
    QCOMPARE(TCommNumberScale::DefaultAdjustNumberTypeOfScale(3), aatTrunc_0_0001);
    QCOMPARE(TCommNumberScale::DefaultAdjustNumberTypeOfScale(4), aatNone);
    QCOMPARE(TCommNumberScale::DefaultAdjustNumberTypeOfScale(-1), aatNone);
}

void TestCommNumberScale::captionsFromTheCatalogue()
{
    TestEnvironment env;
    const QString path = env.baseDir() + QStringLiteral("ENGLISH.txt");
    // Each catalogue line is a message number and a text. Only captions whose number is present
    // change, and {@1} receives the step of the rule.
    writeBytes(path, "97:Integer\r\n104:Up at 1000\r\n116:As is\r\n168:Up to {@1}\r\n");
    // Loading the file into the language slot of category 1 makes lists requested with category 1
    // read their captions from it.
    CommMsg->SetLangIdxOfCategory(1, CommMsg->LoadMessageOrRaise(path, 0, false, false));

    TCommStringPairArray list;
    TCommNumberScale::GetNumberScaleList(list, 1);
    QCOMPARE(flatten(list.mid(0, 2)), QStringList({"0|Integer", "1|이하1자리"}));
    TCommNumberScale::GetAdjustNumberList(list, 1);
    QCOMPARE(flatten(list.mid(0, 2)), QStringList({"C1000|Up at 1000", "R1000|1000반올림"}));
    // Index 12 is the pass-through entry. The same "As is" text also heads the multiple list.
    QCOMPARE(list[12].Value, QStringLiteral("As is"));
    TCommNumberScale::GetMultipleAdjustNumberList(list, 1);
    QCOMPARE(flatten(list.mid(0, 3)), QStringList({"|As is", "C1000|Up to 1000", "R1000|1000반올림"}));
    // Index 49 is C0.25, so one message fills in the step for both C1000 and C0.25.
    QCOMPARE(list[49].Value, QStringLiteral("Up to 0.25"));
    // Category 0 keeps the built-in texts.
    TCommNumberScale::GetAdjustNumberList(list, 0);
    QCOMPARE(list[12].Value, QStringLiteral("그대로"));
}

void TestCommNumberScale::multipleTypeTests()
{
    using S = TCommNumberScale;
    struct Row
    {
        int ordinal;
        double factor;
        bool ceil, round, floor;
    };
    // Each listed multiple type belongs to exactly one of ceiling, round or floor, and its factor
    // is its step. mantNone and the out-of-table ordinals 52 and 255 have factor 0 and no class.
    const Row rows[] = {{mantNone, 0, false, false, false},
                        {mantCeil_1000, 1000, true, false, false},
                        {mantTrunc_0_0001, 0.0001, false, false, true},
                        {mantRound_5000, 5000, false, true, false},
                        {mantTrunc_0_0005, 0.0005, false, false, true},
                        {mantCeil_0_25, 0.25, true, false, false},
                        {mantTrunc_0_25, 0.25, false, false, true},
                        {52, 0, false, false, false},
                        {255, 0, false, false, false}};
    for (const Row &row : rows) {
        const auto type = static_cast<ECommMultipleAdjustNumberType>(row.ordinal);
        QCOMPARE(S::MultipleAdjustNumber_GetMultipleFactor(type), row.factor);
        QCOMPARE(S::MultipleAdjustNumber_IsCeilType(type), row.ceil);
        QCOMPARE(S::MultipleAdjustNumber_IsRoundType(type), row.round);
        QCOMPARE(S::MultipleAdjustNumber_IsFloorType(type), row.floor);
    }
}

// Each row names a branch of the call chain in overflowRaises and the operation name that the
// message must carry. A routine called directly reports its own name, not AdjustNumber.
void TestCommNumberScale::overflowRaises_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("operation");
    QTest::newRow("C1000 on the largest") << "AdjustNumber C1000 max"
                                          << "AdjustNumber";
    QTest::newRow("R1 on the smallest") << "AdjustNumber R1 min"
                                        << "AdjustNumber";
    QTest::newRow("routine called directly") << "AdjustNumber_Ceil_1000 max"
                                             << "AdjustNumber_Ceil_1000";
    QTest::newRow("multiple C5000") << "MultipleAdjustNumber C5000 max"
                                    << "MultipleAdjustNumber";
    QTest::newRow("multiple T0.25 on the smallest") << "MultipleAdjustNumber T0.25 min"
                                                    << "MultipleAdjustNumber";
    QTest::newRow("scaled 7") << "ScaledNumber 7"
                              << "ScaledNumber";
    QTest::newRow("unscaled 3") << "UnscaledNumber 3"
                                << "UnscaledNumber";
}

void TestCommNumberScale::overflowRaises()
{
    QFETCH(QString, call);
    QFETCH(QString, operation);
    TCommNumberScale scale;
    // Just above a thousandth of the largest amount.
    const Currency nearTop = Currency::fromScaled(std::numeric_limits<std::int64_t>::max() / 1000 + 1);
    try {
        // Every branch must raise. A call string without a branch runs nothing and reaches QFAIL.
        // Code 7 multiplies by 1000, so nearTop overflows, while one less, in
        // edgesWithinRangeStay, does not.
        if (call == "AdjustNumber C1000 max")
            scale.AdjustNumber(QStringLiteral("C1000"), kMax);
        else if (call == "AdjustNumber R1 min")
            scale.AdjustNumber(QStringLiteral("R1"), kMin);
        else if (call == "AdjustNumber_Ceil_1000 max")
            TCommNumberScale::AdjustNumber_Ceil_1000(kMax);
        else if (call == "MultipleAdjustNumber C5000 max")
            scale.MultipleAdjustNumber(QStringLiteral("C5000"), kMax);
        else if (call == "MultipleAdjustNumber T0.25 min")
            scale.MultipleAdjustNumber(QStringLiteral("T0.25"), kMin);
        else if (call == "ScaledNumber 7")
            TCommNumberScale::ScaledNumber(QStringLiteral("7"), nearTop);
        else if (call == "UnscaledNumber 3")
            TCommNumberScale::UnscaledNumber(QStringLiteral("3"), kMin);
        QFAIL("no exception");
    } catch (const InvalidOpError &e) {
        // The message is the class, the operation, then fixed text. Any other exception type
        // leaves the slot uncaught and fails it.
        QCOMPARE(e.message(), "TCommNumberScale." + operation + ": Currency overflow.");
    }
}

void TestCommNumberScale::edgesWithinRangeStay()
{
    // Rules that move toward the middle of the range never overflow at its ends.
    TCommNumberScale scale;
    // T1000 on the largest amount truncates down to 9223372036800000000 scaled, which is inside
    // the range. C1000 on the smallest amount moves up in the same way.
    QCOMPARE(scale.AdjustNumber(QStringLiteral("T1000"), kMax).scaled, 9223372036800000000);
    QCOMPARE(scale.AdjustNumber(QStringLiteral("C1000"), kMin).scaled, -9223372036800000000);
    // The largest amount is already a whole number of 0.0001 steps, so R0.0001 returns it
    // unchanged.
    QCOMPARE(scale.MultipleAdjustNumber(QStringLiteral("R0.0001"), kMax), kMax);
    // One below nearTop: the largest scaled value that can still be multiplied by 1000.
    const Currency top = Currency::fromScaled(std::numeric_limits<std::int64_t>::max() / 1000);
    QCOMPARE(TCommNumberScale::ScaledNumber(QStringLiteral("7"), top).scaled, top.scaled * 1000);
    // Dividing the smallest amount by 1000 gives -9223372036854775.808 scaled, which rounds to
    // -9223372036854776.
    QCOMPARE(TCommNumberScale::UnscaledNumber(QStringLiteral("7"), kMin).scaled, -9223372036854776);
}

// QTEST_MAIN builds a main that runs every private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCommNumberScale)
#include "tst_commnumberscale.moc"
