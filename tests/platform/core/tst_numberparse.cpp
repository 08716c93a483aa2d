/*
 * Checks four strict parsers. strToInt32 and strToInt64 read an optional sign followed by ASCII
 * decimal digits. strToDouble reads a fixed-point decimal with a caller-given separator, and
 * strToDoubleGrouped also accepts thousands groups. Each one returns whether the whole text was
 * valid and writes the number through its last argument, which the slots compare only on success.
 * Blanks, exponents, hex, inf, nan, non-ASCII digits and values out of range are all refused.
 */
#include "platform/core/NumberParse.h"

#include <QTest>
#include <cstdint>
#include <limits>

class TestNumberParse : public QObject
{
    Q_OBJECT

private slots:
    void int32_data();
    void int32();
    void int64_data();
    void int64();
    void toDouble_data();
    void toDouble();
    void grouped_data();
    void grouped();
};

void TestNumberParse::int32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-7" << true << -7;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("max") << "2147483647" << true << std::numeric_limits<int>::max();
    QTest::newRow("min") << "-2147483648" << true << std::numeric_limits<int>::min();
    // One past the int32 maximum must fail rather than wrap, and so must one below the minimum,
    // even though the minimum itself has no positive counterpart.
    QTest::newRow("max+1") << "2147483648" << false << 0;
    QTest::newRow("min-1") << "-2147483649" << false << 0;
    QTest::newRow("huge") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("plus alone") << "+" << false << 0;
    QTest::newRow("minus alone") << "-" << false << 0;
    QTest::newRow("two signs") << "+-1" << false << 0;
    QTest::newRow("double minus") << "--1" << false << 0;
    QTest::newRow("leading blank") << " 1" << false << 0;
    QTest::newRow("trailing blank") << "1 " << false << 0;
    QTest::newRow("letter") << "1a" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    // Digits outside ASCII, such as the fullwidth one and U+0661, are refused even though Unicode
    // classes them as decimal digits.
    QTest::newRow("fullwidth digit") << "１" << false << 0;
    QTest::newRow("arabic-indic digit") << "\u0661" << false << 0;
}

void TestNumberParse::int32()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    // Seeded with a non-zero value, so that a parser which reports success without writing result
    // fails the "zero" row.
    std::int32_t result = 12345;
    QCOMPARE(strToInt32(text, result), ok);
    if (ok)
        QCOMPARE(result, expected);
}

void TestNumberParse::int64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("beyond int32") << "2147483648" << true << qint64(2147483648LL);
    QTest::newRow("plus") << "+42" << true << qint64(42);
    QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("max+1") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("two signs") << "-+1" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void TestNumberParse::int64()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, expected);
    std::int64_t result = 0;
    QCOMPARE(strToInt64(text, result), ok);
    if (ok)
        QCOMPARE(qint64(result), expected);
}

void TestNumberParse::toDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");

    const QChar dot = u'.';
    const QChar comma = u',';
    QTest::newRow("plain") << "1.5" << dot << true << 1.5;
    QTest::newRow("negative") << "-1.5" << dot << true << -1.5;
    QTest::newRow("plus") << "+1.5" << dot << true << 1.5;
    QTest::newRow("integer") << "42" << dot << true << 42.0;
    // A separator may stand at either end of the digits, but not alone and not directly after a
    // bare sign, as the later rows show.
    QTest::newRow("trailing separator") << "1." << dot << true << 1.0;
    QTest::newRow("leading separator") << ".5" << dot << true << 0.5;
    QTest::newRow("signed leading separator") << "-.5" << dot << true << -0.5;
    // The slot compares with ==, so the parsed value must be exactly the double nearest to 0.1,
    // not merely close to it.
    QTest::newRow("correctly rounded") << "0.1" << dot << true << 0.1;
    // Digits beyond double precision are rounded away: 35 fractional digits give the double
    // nearest to pi.
    QTest::newRow("many digits") << "3.14159265358979323846264338327950288" << dot << true << 3.141592653589793;
    QTest::newRow("comma separator") << "1,5" << comma << true << 1.5;
    // Only the given separator is accepted; the other character counts as a bad character, not as
    // a second kind of point.
    QTest::newRow("dot with comma separator") << "1.5" << comma << false << 0.0;
    QTest::newRow("comma with dot separator") << "1,5" << dot << false << 0.0;
    QTest::newRow("separator alone") << "." << dot << false << 0.0;
    QTest::newRow("sign and separator") << "-." << dot << false << 0.0;
    QTest::newRow("plus alone") << "+" << dot << false << 0.0;
    QTest::newRow("minus alone") << "-" << dot << false << 0.0;
    QTest::newRow("two signs") << "+-1" << dot << false << 0.0;
    QTest::newRow("two separators") << "1.2.3" << dot << false << 0.0;
    QTest::newRow("exponent") << "1e5" << dot << false << 0.0;
    QTest::newRow("leading blank") << " 1" << dot << false << 0.0;
    QTest::newRow("trailing blank") << "1 " << dot << false << 0.0;
    QTest::newRow("empty") << "" << dot << false << 0.0;
    QTest::newRow("inf") << "inf" << dot << false << 0.0;
    QTest::newRow("nan") << "nan" << dot << false << 0.0;
    QTest::newRow("hex") << "0x1p3" << dot << false << 0.0;
    // 400 nines exceed the largest double (about 1.8e308), so the parse must fail rather than
    // yield infinity.
    QTest::newRow("overflow") << QString(400, u'9') << dot << false << 0.0;
}

void TestNumberParse::toDouble()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    double result = 0;
    QCOMPARE(strToDouble(text, separator, result), ok);
    if (ok)
        QVERIFY2(result == expected, qPrintable(QString::number(result, 'g', 17)));
}

void TestNumberParse::grouped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separators"); // decimal, then thousands
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");

    QTest::newRow("grouped") << "1,234"
                             << ".," << true << 1234.0;
    QTest::newRow("negative grouped") << "-1,234"
                                      << ".," << true << -1234.0;
    QTest::newRow("millions with decimals") << "+12,345,678.25"
                                            << ".," << true << 12345678.25;
    QTest::newRow("ungrouped still reads") << "1234.5"
                                           << ".," << true << 1234.5;
    QTest::newRow("European") << "1.234,5"
                              << ",." << true << 1234.5;
    // Every group after the first must have exactly three digits, and the first group one to
    // three. So "1,23" and "1234,567" fail, while text with no thousands separator at all still
    // parses.
    QTest::newRow("short group") << "1,23"
                                 << ".," << false << 0.0;
    QTest::newRow("long first group") << "1234,567"
                                      << ".," << false << 0.0;
    QTest::newRow("leading separator") << ",123"
                                       << ".," << false << 0.0;
    QTest::newRow("trailing separator") << "1,234,"
                                        << ".," << false << 0.0;
    // Thousands separators may appear only before the decimal separator, never in the fraction.
    QTest::newRow("grouped fraction") << "1.234,5"
                                      << ".," << false << 0.0;
    QTest::newRow("sign inside") << "1,-34"
                                 << ".," << false << 0.0;
    // When both separators are the same character, it reads as the decimal one, so "1.234" gives
    // 1.234 rather than 1234.
    QTest::newRow("same separators") << "1.234"
                                     << ".." << true << 1.234;
}

void TestNumberParse::grouped()
{
    QFETCH(QString, text);
    QFETCH(QString, separators);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    double result = 0;
    QCOMPARE(strToDoubleGrouped(text, separators[0], separators[1], result), ok);
    if (ok)
        QCOMPARE(result, expected);
}

QTEST_GUILESS_MAIN(TestNumberParse)
#include "tst_numberparse.moc"
