/*
 * Qt Test cases that pin the text produced by FormatFloat (number layout driven by a pattern),
 * FloatToStr (general text with 15 significant digits) and the rounding helpers roundDecimals and
 * roundSignificant. Each `_data` slot fills a table of rows, and its partner slot runs once per
 * row and compares a single call against the expected string. The separator test changes the
 * global formatSettings(). SettingsGuard snapshots those settings and restores them when its scope
 * ends, so that separator changes do not leak into tests that run later.
 */
#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"

#include <QTest>
#include <limits>

namespace {

// Copies formatSettings() when it is built and writes the copy back in its destructor. QCOMPARE
// returns early on failure, and the settings are still restored on that path.
struct SettingsGuard
{
    FormatSettings saved = formatSettings();
    ~SettingsGuard() { formatSettings() = saved; }
};

} // namespace

class TestFormatFloat : public QObject
{
    Q_OBJECT

private slots:
    void patterns_data();
    void patterns();
    void floatToStr_data();
    void floatToStr();
    void displayAndConversionSeparators();
    void roundingHelpers();
};

void TestFormatFloat::patterns_data()
{
    // Each row gives a pattern, the double to format and the exact string FormatFloat must return
    // under the default settings.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // The grid's quantity pattern.
    QTest::newRow("qty 1234") << "#,###.####" << 1234.0 << "1,234";
    QTest::newRow("qty -1234") << "#,###.####" << -1234.0 << "-1,234";
    // When the value is zero and every placeholder is '#', no digit is forced, so the result is
    // empty.
    QTest::newRow("qty 0") << "#,###.####" << 0.0 << "";
    QTest::newRow("qty 1234567") << "#,###.####" << 1234567.0 << "1,234,567";
    // Four optional decimals round 1234.56789 to 1234.5679, and the comma groups the integer part
    // by three.
    QTest::newRow("qty fraction rounds") << "#,###.####" << 1234.56789 << "1,234.5679";
    QTest::newRow("qty below one") << "#,###.####" << 0.5 << ".5";
    QTest::newRow("qty rounds to zero") << "#,###.####" << 0.00004 << "";
    // -0.4 rounds to 0 under a pattern with no decimals, and the minus sign is dropped along with
    // it.
    QTest::newRow("negative rounds to zero") << "#,###" << -0.4 << "";

    // Halves go away from zero, judged on the double's exact value.
    QTest::newRow("0.5") << "0" << 0.5 << "1";
    QTest::newRow("1.5") << "0" << 1.5 << "2";
    QTest::newRow("2.5") << "0" << 2.5 << "3";
    QTest::newRow("-2.5") << "0" << -2.5 << "-3";
    QTest::newRow("0.125") << "0.00" << 0.125 << "0.13";
    // The double nearest 1.005 is 1.00499999999999989..., so the third decimal stays below a half
    // and is cut off.
    QTest::newRow("1.005 is below half") << "0.00" << 1.005 << "1.00";
    QTest::newRow("0.15 is below half") << "0.0" << 0.15 << "0.1";
    QTest::newRow("0.45 is above half") << "0.0" << 0.45 << "0.5";
    // 999.5 rounds away from zero to 1000. The carry adds a fourth digit and, with it, a new group
    // separator.
    QTest::newRow("carry into new group") << "#,##0" << 999.5 << "1,000";
    // 1.999 rounds to 2.00, and the optional decimals then drop both zeros and the point.
    QTest::newRow("optional decimals carry") << "0.##" << 1.999 << "2";

    // Forced and optional digits.
    QTest::newRow("zero forced") << "0.00" << 0.0 << "0.00";
    QTest::newRow("zero optional") << "#.##" << 0.0 << "";
    QTest::newRow("zero simple") << "#,##0.##" << 0.0 << "0";
    QTest::newRow("leading zeros") << "0000" << 12.0 << "0012";
    QTest::newRow("grouped leading zeros") << "0,000" << 5.0 << "0,005";
    // The first '0' of the integer part sets the minimum width from that place rightwards: two
    // digits here, so 5 becomes "05".
    QTest::newRow("first 0 fixes width") << "#0#.0" << 5.0 << "05.0";
    // The last '0' after the point fixes the decimal count at three, and any '#' before it counts
    // as forced.
    QTest::newRow("last 0 fixes decimals") << "0.0#0" << 1.5 << "1.500";
    QTest::newRow("decimals round") << "0.0#0" << 1.23456 << "1.235";
    // A point with no placeholder after it produces no decimal point in the output.
    QTest::newRow("point without digits after") << "0000." << 12.0 << "0012";
    QTest::newRow("no integer placeholder") << "#.00" << 0.5 << ".50";
    // A comma anywhere in the pattern turns on grouping by three. It does not mark the place where
    // a separator goes.
    QTest::newRow("comma anywhere groups") << ",0" << 1234567.0 << "1,234,567";
    QTest::newRow("comma zero") << ",0" << 0.0 << "0";
    QTest::newRow("comma optional zero") << ",#" << 0.0 << "";
    QTest::newRow("edit pattern no grouping") << "###0.0" << 12345.67 << "12345.7";
    // The last integer placeholder takes the last digit, and every digit left over goes to the
    // first placeholder: 12345 gives "1234", then "5".
    QTest::newRow("literals between digits") << "x0x0x" << 12345.0 << "x1234x5x";
    // Fixed patterns give way to the general format from 1E18 upwards, so their digits and
    // grouping are ignored there.
    QTest::newRow("exactly 1E18 is general") << "#,##0" << 1e18 << "1E18";
    // The double nearest 123456789012345678 is 123456789012345680, and every one of its digits is
    // laid out.
    QTest::newRow("below 1E18 is laid out") << "0" << 123456789012345678.0 << "123456789012345680";

    // Sections.
    QTest::newRow("negative section") << "#,##0.00;(#,##0.00)" << -1234.5 << "(1,234.50)";
    // The negative section has its own decimal count. 5.25 is exact in binary, so the tie goes
    // away from zero to 5.3.
    QTest::newRow("negative section decimals") << "#,##0.00;-0.0" << -5.25 << "-5.3";
    QTest::newRow("zero section") << "#,##0.00;(#,##0.00);\"nil\"" << 0.0 << "nil";
    QTest::newRow("negative zero uses zero section") << "0;-0;\"z\"" << -0.0 << "z";
    // An empty negative section falls back to the first section, and a minus sign is prefixed.
    QTest::newRow("empty negative section") << "#,##0.00;;\"nil\"" << -5.0 << "-5.00";
    QTest::newRow("empty negative, zero") << "#,##0.00;;\"nil\"" << 0.0 << "nil";
    // 0.001 rounds to 0.00 under the positive section, so the zero section is chosen after
    // rounding, not before.
    QTest::newRow("rounds to zero section") << "0.00;-0.00;\"zero\"" << 0.001 << "zero";
    // With no zero section, a negative that rounds to zero is shown by the first section without
    // any sign.
    QTest::newRow("negative rounds to zero") << "0.00;(0.00)" << -0.001 << "0.00";
    QTest::newRow("blank zero section") << "#,##0.##;-#,##0.##; " << 0.0 << " ";
    QTest::newRow("blank zero, negative") << "#,##0.##;-#,##0.##; " << -1.234 << "-1.23";
    QTest::newRow("edit with grouped negative") << "###0;-#,##0;#,##0" << -1234.0 << "-1,234";
    QTest::newRow("edit positive ungrouped") << "###0;-#,##0;#,##0" << 1234.0 << "1234";
    QTest::newRow("currency pattern") << "$,0.00;-$,0.00" << -1234.5 << "-$1,234.50";
    // When every section is empty, the general format is used.
    QTest::newRow("empty positive section") << ";;" << 5.0 << "5";
    // A ';' inside quotes does not split sections. The value -1 therefore takes the second
    // section, "x", which has no digits.
    QTest::newRow("semicolon in quotes") << "\"a;b\"0;x" << -1.0 << "x";

    // Scientific.
    QTest::newRow("E+") << "0.00E+00" << 1234.5 << "1.23E+03";
    // "E-" shows only a minus on the exponent, while "E+" always shows the sign.
    QTest::newRow("E- positive exp") << "0.00E-00" << 1234.5 << "1.23E03";
    QTest::newRow("E- negative exp") << "0.00E-00" << 0.0012345 << "1.23E-03";
    QTest::newRow("e+ lower") << "0.00e+0" << 1234.5 << "1.23e+3";
    // Two integer placeholders take two digits before the point: 1234.5 = 12.345E+2, which rounds
    // to 12.3.
    QTest::newRow("E two integer digits") << "00.0E+0" << 1234.5 << "12.3E+2";
    // Three integer placeholders give 123.45E+2. Its fifth significant digit is an exact tie, so
    // it rounds up to 123.5.
    QTest::newRow("E tie goes up") << "##0.0E+0" << 12345.0 << "123.5E+2";
    QTest::newRow("E optional decimals") << "0.###E+00" << 1200.0 << "1.2E+03";
    // 99950 = 9.995E+04 exactly. That rounds to 10.00, and the mantissa is renormalised to
    // 1.00E+05.
    QTest::newRow("E carry") << "0.00E+00" << 99950.0 << "1.00E+05";
    QTest::newRow("E zero") << "0.00E+00" << 0.0 << "0.00E+00";
    QTest::newRow("E negative") << "0.00E+00" << -1234.5 << "-1.23E+03";
    // Exponent placeholders set a minimum number of digits, and more digits are written when the
    // exponent needs them.
    QTest::newRow("E three exp digits") << "0.0E+0" << 1e-100 << "1.0E-100";
    // An 'E' with no sign after it is plain text, so the pattern is laid out as a fixed one.
    QTest::newRow("E without sign is text") << "0.0E" << 12.0 << "12.0E";
    QTest::newRow("E carry adds an exponent digit") << "0.00E+00" << 9.995e99 << "1.00E+100";
    QTest::newRow("E tie carries to 1E18") << "0.00E+00" << 9.995e17 << "1.00E+18";
    QTest::newRow("E denormal") << "0.00E+00" << std::numeric_limits<double>::denorm_min() << "4.94E-324";

    // A scientific section applies at every magnitude, where a fixed one gives way to the
    // general format. 1.5E100 lies just below its half and 2.5E300 just above.
    const double max = std::numeric_limits<double>::max();
    QTest::newRow("0.00E+00 1E18") << "0.00E+00" << 1e18 << "1.00E+18";
    QTest::newRow("0.00E+00 1.5E100") << "0.00E+00" << 1.5e100 << "1.50E+100";
    QTest::newRow("0.00E+00 -2.5E300") << "0.00E+00" << -2.5e300 << "-2.50E+300";
    QTest::newRow("0.00E+00 max") << "0.00E+00" << max << "1.80E+308";
    QTest::newRow("#.###E-0 1E18") << "#.###E-0" << 1e18 << "1E18";
    QTest::newRow("#.###E-0 1.5E100") << "#.###E-0" << 1.5e100 << "1.5E100";
    QTest::newRow("#.###E-0 -2.5E300") << "#.###E-0" << -2.5e300 << "-2.5E300";
    QTest::newRow("#.###E-0 max") << "#.###E-0" << max << "1.798E308";
    QTest::newRow("0E+000 1E18") << "0E+000" << 1e18 << "1E+018";
    QTest::newRow("0E+000 1.5E100") << "0E+000" << 1.5e100 << "1E+100";
    QTest::newRow("0E+000 -2.5E300") << "0E+000" << -2.5e300 << "-3E+300";
    QTest::newRow("0E+000 max") << "0E+000" << max << "2E+308";
    QTest::newRow("e-00 1E20") << "0.00e-00" << 1e20 << "1.00e20";
    QTest::newRow("four exponent digits") << "0.00E+0000" << 1e300 << "1.00E+0300";
    // Three integer placeholders keep three digits before the point, so 1e20 becomes 100.00 with
    // an exponent of 18.
    QTest::newRow("three integer digits") << "##0.00E+00" << 1e20 << "100.00E+18";
    QTest::newRow("literals around") << "\"x\"0.0E+0\"y\"" << 1e200 << "x1.0E+200y";
    QTest::newRow("negative section") << "0.00E+00;(0.00E+00)" << -2.5e300 << "(2.50E+300)";
    QTest::newRow("empty negative section") << "0.00E+00;;" << -1e200 << "-1.00E+200";
    // The value is negative, so the scientific second section applies at 1E20, and it shows no
    // minus sign of its own.
    QTest::newRow("scientific negative section") << "0;0.00E+00" << -1e20 << "1.00E+20";
    // A fixed negative section gives way to the general format at this magnitude, and the minus
    // sign comes back.
    QTest::newRow("fixed negative section") << "0.00E+00;0" << -1e20 << "-1E20";
    QTest::newRow("fixed positive section") << "0;0.00E+00" << 1e20 << "1E20";

    // Literals.
    QTest::newRow("double quotes") << "\"abc\"0" << 5.0 << "abc5";
    QTest::newRow("single quotes") << "'x'0.0'y'" << 5.0 << "x5.0y";
    QTest::newRow("unit") << "0 \"kg\"" << 12.345 << "12 kg";
    QTest::newRow("plain chars") << "$#,##0" << 1234567.0 << "$1,234,567";
    QTest::newRow("percent sign") << "0%" << 12.0 << "12%";
    QTest::newRow("quoted point and comma") << "#,##0 \"a,b.\"" << 1234.0 << "1,234 a,b.";
    // A quoted point is literal text. The two '0' placeholders on either side take 1 and 2.
    QTest::newRow("quoted point is no decimal point") << "0\".\"0" << 12.0 << "1.2";
    // A pattern with no placeholder at all returns only its text.
    QTest::newRow("no digits at all") << "abc" << 5.0 << "abc";

    // Empty pattern and special values.
    QTest::newRow("empty pattern") << "" << 1234.5 << "1234.5";
    QTest::newRow("empty pattern big") << "" << 1e20 << "1E20";
    // Infinities and NaN ignore the pattern and give fixed words.
    QTest::newRow("inf") << "0.00" << std::numeric_limits<double>::infinity() << "INF";
    QTest::newRow("-inf") << "0.00" << -std::numeric_limits<double>::infinity() << "-INF";
    QTest::newRow("nan") << "0.00" << std::numeric_limits<double>::quiet_NaN() << "NAN";
}

void TestFormatFloat::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // Uses the global formatSettings(), so this relies on no earlier test leaving them changed.
    QCOMPARE(FormatFloat(pattern, value), expected);
}

void TestFormatFloat::floatToStr_data()
{
    // Rows for FloatToStr, which keeps 15 significant digits and switches to the E form at the
    // boundaries these rows show.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.1") << 0.1 << "0.1";
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and 15 significant digits round it to "0.3".
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
    QTest::newRow("1/3") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("2/3") << 2.0 / 3 << "0.666666666666667";
    QTest::newRow("1e20") << 1e20 << "1E20";
    QTest::newRow("1.5e-7") << 1.5e-7 << "1.5E-7";
    // 1e15 would need 16 integer digits, so it takes the E form, while the 15-digit value below
    // stays fixed.
    QTest::newRow("1e15") << 1e15 << "1E15";
    QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("0.0001") << 0.0001 << "0.0001";
    // 0.0001 is still written in full, but 0.00001 switches to the E form.
    QTest::newRow("0.00001") << 0.00001 << "1E-5";
    QTest::newRow("-12.5") << -12.5 << "-12.5";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero loses its sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("max") << std::numeric_limits<double>::max() << "1.79769313486232E308";
    QTest::newRow("denormal min") << std::numeric_limits<double>::denorm_min() << "4.94065645841247E-324";
}

void TestFormatFloat::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStr(value), expected);
}

// Display separators change only the output of FormatFloat. Conversion separators change only
// FloatToStr and text meant to be read back. Each block changes the global settings inside a
// SettingsGuard scope.
void TestFormatFloat::displayAndConversionSeparators()
{
    {
        SettingsGuard guard;
        formatSettings().displayDecimalSeparator = QStringLiteral(",");
        formatSettings().displayThousandSeparator = QStringLiteral(".");
        QCOMPARE(FormatFloat("#,##0.00", 1234567.5), QStringLiteral("1.234.567,50"));
        // Pattern characters keep their meaning; only the output changes.
        QCOMPARE(FormatFloat("#,###.####", -1234.25), QStringLiteral("-1.234,25"));
        QCOMPARE(FormatFloat("0.00E+00", 1234.5), QStringLiteral("1,23E+03"));
        // What no pattern lays out is shown with the display separator too.
        QCOMPARE(FormatFloat("", 0.5), QStringLiteral("0,5"));
        QCOMPARE(FormatFloat("#,##0.0", 1.5e20), QStringLiteral("1,5E20"));
        // Texts read back keep the conversion separators.
        QCOMPARE(FloatToStr(1.5e-7), QStringLiteral("1.5E-7"));
        // forReadingBack() gives settings that write the conversion separators, so this output
        // stays '.' and ',' even while the display ones are swapped.
        QCOMPARE(FormatFloat("#,##0.00", 1234.5, formatSettings().forReadingBack()), QStringLiteral("1,234.50"));

        // A locale's separator may be longer than one character; given settings win.
        FormatSettings given;
        given.displayThousandSeparator = QStringLiteral("\u202F");
        given.displayDecimalSeparator = QStringLiteral("<>");
        // Separators of any length are inserted as given. -1234567.25 with one decimal is an exact
        // tie and rounds away from zero to .3.
        QCOMPARE(FormatFloat("#,##0.0", -1234567.25, given), QStringLiteral("-1\u202F234\u202F567<>3"));
    }
    // The guard's scope has ended, so the default display separators apply again.
    QCOMPARE(FormatFloat("#,##0.00", 1234567.5), QStringLiteral("1,234,567.50"));
    {
        SettingsGuard guard;
        formatSettings().decimalSeparator = u',';
        formatSettings().thousandSeparator = u'.';
        // FloatToStr follows the conversion decimal separator.
        QCOMPARE(FloatToStr(1.5e-7), QStringLiteral("1,5E-7"));
        // FormatFloat ignores the conversion separators and keeps the display ones.
        QCOMPARE(FormatFloat("#,##0.00", 1234567.5), QStringLiteral("1,234,567.50"));
    }
}

void TestFormatFloat::roundingHelpers()
{
    // The exact expansion decides near a half; a tie only counts when it is exact.
    DecimalDigits d = roundDecimals(2.675, 2); // 2.67499999999999982236431605997495353221893310546875
    QCOMPARE(d.digits, std::string("267"));
    QCOMPARE(d.exponent, 1);
    d = roundDecimals(0.5, 0);
    QCOMPARE(d.digits, std::string("1"));
    // 0.0004 rounded to three decimals is zero, and isZero() reports that.
    d = roundDecimals(0.0004, 3);
    QVERIFY(d.isZero());
    // 9.995 is stored just below the half, so three significant digits give 999 and not 1000.
    d = roundSignificant(9.995, 3); // 9.9949999999999992184...
    QCOMPARE(d.digits, std::string("999"));
    // -9.5 is an exact tie and goes away from zero to -10, which is stored as "1" × 10^2 with the
    // sign kept.
    d = roundSignificant(-9.5, 1);
    QVERIFY(d.negative);
    QCOMPARE(d.digits, std::string("1"));
    QCOMPARE(d.exponent, 2);
}

// Runs every private slot of the test object under a QCoreApplication. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFormatFloat)
#include "tst_formatfloat.moc"
