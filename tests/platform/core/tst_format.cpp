/*
 * Checks Format, a printf-like formatter taking a pattern and a FormatArgs list. The rows compare
 * its output with expected text for each directive type and check the failures that must raise
 * ConvertError with a single message. Further tests check the decimal, thousand and currency
 * settings it reads from the process-wide formatSettings. Q_DECLARE_METATYPE lets FormatArgs sit
 * in a data column. SettingsGuard saves formatSettings when built and writes it back when
 * destroyed, so a test that changes settings leaves later rows unaffected.
 */
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/FormatSettings.h"

#include <QTest>
#include <cstdint>
#include <limits>

Q_DECLARE_METATYPE(FormatArgs)

namespace {

// Puts the process-wide settings back, whatever a test changed.
struct SettingsGuard
{
    FormatSettings saved = formatSettings();
    ~SettingsGuard() { formatSettings() = saved; }
};

} // namespace

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void failures_data();
    void failures();
    void separatorsComeFromSettings();
    void currencyLayouts_data();
    void currencyLayouts();
};

void TestFormat::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<FormatArgs>("args");
    QTest::addColumn<QString>("expected");

    // A fixed address made from an integer so that the %p output is predictable; it is never
    // dereferenced.
    const auto *pointer = reinterpret_cast<const void *>(std::uintptr_t(0x1234ABCD));

    // Integers: width, left-justify, precision pads digits (the sign stays in front).
    QTest::newRow("d") << "%d" << FormatArgs{42} << "42";
    QTest::newRow("d width") << "[%5d]" << FormatArgs{42} << "[   42]";
    QTest::newRow("d left") << "[%-5d]" << FormatArgs{42} << "[42   ]";
    QTest::newRow("d prec") << "%.5d" << FormatArgs{42} << "00042";
    QTest::newRow("d prec negative") << "%.5d" << FormatArgs{-42} << "-00042";
    QTest::newRow("d width prec") << "[%8.5d]" << FormatArgs{-42} << "[  -00042]";
    QTest::newRow("d width too small") << "%2d" << FormatArgs{-12345} << "-12345";
    // A leading 0 is read as part of the width, not as zero padding.
    QTest::newRow("d leading 0 is width") << "[%05d]" << FormatArgs{5} << "[    5]";
    // A point with no digits sets no precision.
    QTest::newRow("d prec empty") << "[%5.d]" << FormatArgs{1} << "[    1]";
    QTest::newRow("d int64 min") << "%d" << FormatArgs{std::numeric_limits<long long>::min()} << "-9223372036854775808";
    QTest::newRow("D upper") << "%D" << FormatArgs{7} << "7";
    QTest::newRow("u") << "%u" << FormatArgs{42} << "42";
    // -1 passed as an int prints as its unsigned 32-bit value, while a long long uses all 64 bits.
    QTest::newRow("u negative int") << "%u" << FormatArgs{-1} << "4294967295";
    QTest::newRow("u negative int64") << "%u" << FormatArgs{-5LL} << "18446744073709551611";
    QTest::newRow("u prec") << "%.3u" << FormatArgs{7} << "007";
    QTest::newRow("x") << "%x" << FormatArgs{255} << "FF";
    QTest::newRow("x negative int") << "%x" << FormatArgs{-1} << "FFFFFFFF";
    QTest::newRow("x negative int64") << "%x" << FormatArgs{-5LL} << "FFFFFFFFFFFFFFFB";
    QTest::newRow("x prec width") << "[%8.4x]" << FormatArgs{255} << "[    00FF]";
    // Pointers print as 16 upper-case hex digits, zero-padded.
    QTest::newRow("p") << "%p" << FormatArgs{pointer} << "000000001234ABCD";

    // Floats.
    QTest::newRow("e default") << "%e" << FormatArgs{1000.0} << "1.00000000000000E+003";
    QTest::newRow("e zero") << "%e" << FormatArgs{0.0} << "0.00000000000000E+000";
    // For e the precision counts significant digits, so 3 gives 1.23 and 2 gives 1.5.
    QTest::newRow("e prec") << "%.3e" << FormatArgs{1234.5678} << "1.23E+003";
    QTest::newRow("e negative tiny") << "%.2e" << FormatArgs{-1.5e-300} << "-1.5E-300";
    // With one digit, 2.5 rounds half away from zero, to 3.
    QTest::newRow("e one digit half up") << "%.1e" << FormatArgs{2.5} << "3E+000";
    // Without a precision, f gives two decimals.
    QTest::newRow("f default 2") << "%f" << FormatArgs{1234.5678} << "1234.57";
    QTest::newRow("f half away 2.5") << "%.0f" << FormatArgs{2.5} << "3";
    QTest::newRow("f half away -0.5") << "%.0f" << FormatArgs{-0.5} << "-1";
    // 2.675 is stored slightly below 2.675, so it rounds down; 0.125 is exact in binary, so its
    // half rounds away from zero.
    QTest::newRow("f exact value below half") << "%.2f" << FormatArgs{2.675} << "2.67";
    QTest::newRow("f exact half") << "%.2f" << FormatArgs{0.125} << "0.13";
    QTest::newRow("f beyond 15 digits") << "%.2f" << FormatArgs{309932927432657.44} << "309932927432657.44";
    // -0.001 rounds to zero, and the minus sign is dropped for a zero result.
    QTest::newRow("f rounds to zero unsigned") << "%f" << FormatArgs{-0.001} << "0.00";
    QTest::newRow("f left width") << "[%-10.3f]" << FormatArgs{3.14159} << "[3.142     ]";
    QTest::newRow("F upper") << "%F" << FormatArgs{1.5} << "1.50";
    QTest::newRow("g") << "%g" << FormatArgs{1234.5678} << "1234.5678";
    // g rounds to at most 15 significant digits, which turns 0.1 + 0.2 into 0.3.
    QTest::newRow("g 0.1+0.2") << "%g" << FormatArgs{0.1 + 0.2} << "0.3";
    QTest::newRow("g big") << "%g" << FormatArgs{1e20} << "1E20";
    // 1e14 has 15 integer digits and prints in full; 1e15 needs 16 and switches to an exponent
    // without padding.
    QTest::newRow("g 15 integer digits") << "%g" << FormatArgs{1e14} << "100000000000000";
    QTest::newRow("g 16 integer digits") << "%g" << FormatArgs{1e15} << "1E15";
    QTest::newRow("g small") << "%g" << FormatArgs{1.5e-7} << "1.5E-7";
    QTest::newRow("g 0.0001") << "%g" << FormatArgs{0.0001} << "0.0001";
    // 0.0001 still prints plainly, while 0.00001 uses an exponent.
    QTest::newRow("g 0.00001") << "%g" << FormatArgs{0.00001} << "1E-5";
    // At 3 digits 999.5 rounds to 1000, which needs 4 integer digits, so the exponent form is
    // used.
    QTest::newRow("g prec carries into exponent") << "%.3g" << FormatArgs{999.5} << "1E3";
    QTest::newRow("g negative zero") << "%g" << FormatArgs{-0.0} << "0";
    QTest::newRow("n") << "%n" << FormatArgs{1234567.891} << "1,234,567.89";
    QTest::newRow("n prec 0") << "%.0n" << FormatArgs{1234567.891} << "1,234,568";
    QTest::newRow("n negative") << "%n" << FormatArgs{-1234567.891} << "-1,234,567.89";
    QTest::newRow("n three digits") << "%n" << FormatArgs{-123.0} << "-123.00";
    // Rounding 999.9999 carries to 1000.000, so the thousands group is added after rounding.
    QTest::newRow("n carry adds group") << "%.3n" << FormatArgs{999.9999} << "1,000.000";
    QTest::newRow("n width") << "[%15n]" << FormatArgs{1234.5} << "[       1,234.50]";
    QTest::newRow("m default settings") << "%m" << FormatArgs{1234.5} << "1,234.50";
    QTest::newRow("m negative") << "%m" << FormatArgs{-1234.5} << "-1,234.50";
    QTest::newRow("m prec") << "%.0m" << FormatArgs{1234.5} << "1,235";
    // Infinity and NaN print as INF and NAN.
    QTest::newRow("f inf") << "%f" << FormatArgs{std::numeric_limits<double>::infinity()} << "INF";
    QTest::newRow("g nan") << "%g" << FormatArgs{std::numeric_limits<double>::quiet_NaN()} << "NAN";

    // Strings.
    QTest::newRow("s") << "%s" << FormatArgs{"abc"} << "abc";
    QTest::newRow("s korean") << "<%s>" << FormatArgs{QStringLiteral("전체")} << "<전체>";
    QTest::newRow("s width") << "[%5s]" << FormatArgs{"abc"} << "[  abc]";
    QTest::newRow("s left") << "[%-5s]" << FormatArgs{"abc"} << "[abc  ]";
    // Precision truncates a string, and width pads it but never truncates.
    QTest::newRow("s prec truncates") << "%.2s" << FormatArgs{"abc"} << "ab";
    QTest::newRow("s width prec") << "[%5.2s]" << FormatArgs{"abc"} << "[   ab]";
    QTest::newRow("s width never truncates") << "[%3s]" << FormatArgs{"abcdef"} << "[abcdef]";
    QTest::newRow("s empty") << "[%s]" << FormatArgs{""} << "[]";

    // Percent, indexes, "*", extra arguments.
    QTest::newRow("percent") << "%%" << FormatArgs{} << "%";
    QTest::newRow("percent after d") << "%d%%" << FormatArgs{5} << "5%";
    QTest::newRow("no directive") << "50 percent" << FormatArgs{} << "50 percent";
    // An index picks the argument and moves the position on: after %0:s the plain %s takes
    // argument 1, giving b.
    QTest::newRow("index moves on") << "%1:s %0:s %s" << FormatArgs{"a", "b", "c"} << "b a b";
    QTest::newRow("index repeats") << "%0:s-%0:s" << FormatArgs{"a"} << "a-a";
    QTest::newRow("index left width") << "[%0:-5s]" << FormatArgs{"ab"} << "[ab   ]";
    // The star reads the width from the next argument, before the value.
    QTest::newRow("star width") << "[%*d]" << FormatArgs{5, 42} << "[   42]";
    QTest::newRow("star left") << "[%-*d]" << FormatArgs{5, 42} << "[42   ]";
    QTest::newRow("star prec") << "%.*f" << FormatArgs{3, 1.5} << "1.500";
    QTest::newRow("star both") << "[%*.*f]" << FormatArgs{8, 3, 1.5} << "[   1.500]";
    // Here the star supplies the index: 1 selects x.
    QTest::newRow("star index") << "%*:s" << FormatArgs{1, "x", "y"} << "x";
    QTest::newRow("extra args ignored") << "%d" << FormatArgs{1, 2, 3} << "1";
    // 37.25 is exact in binary, so at one decimal it rounds half away to 37.3.
    QTest::newRow("mixed") << "%s=%d (%.1f%%)" << FormatArgs{"n", 3, 37.25} << "n=3 (37.3%)";
}

void TestFormat::formats()
{
    QFETCH(QString, format);
    QFETCH(FormatArgs, args);
    QFETCH(QString, expected);
    QCOMPARE(Format(format, args), expected);
}

void TestFormat::failures_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<FormatArgs>("args");

    QTest::newRow("missing arg") << "%d" << FormatArgs{};
    QTest::newRow("second missing") << "%d %s" << FormatArgs{1};
    // Index 2 with only two arguments is out of range.
    QTest::newRow("index past end") << "%2:s %s" << FormatArgs{"a", "b"};
    QTest::newRow("d with string") << "%d" << FormatArgs{"x"};
    // d needs an integer argument, while f and m need a float; neither kind is converted to the
    // other.
    QTest::newRow("d with float") << "%d" << FormatArgs{1.5};
    QTest::newRow("x with pointer") << "%x" << FormatArgs{static_cast<const void *>(nullptr)};
    QTest::newRow("f with integer") << "%f" << FormatArgs{1};
    QTest::newRow("m with integer") << "%m" << FormatArgs{1};
    QTest::newRow("s with integer") << "%s" << FormatArgs{1};
    QTest::newRow("p with integer") << "%p" << FormatArgs{1};
    // The star's argument must be an integer, even when the string holds digits.
    QTest::newRow("star with string") << "%*d" << FormatArgs{"5", 42};
    QTest::newRow("unknown type") << "%z" << FormatArgs{1};
    // A directive cut off before its type letter fails the same way as an unknown letter.
    QTest::newRow("trailing percent") << "abc%" << FormatArgs{};
    QTest::newRow("width without type") << "%5" << FormatArgs{1};
    QTest::newRow("minus without type") << "%-" << FormatArgs{1};
    QTest::newRow("point without type") << "%." << FormatArgs{1};
    // The minus must come after the index, not before it.
    QTest::newRow("minus before index") << "%-0:5s" << FormatArgs{"ab"};
    // A width one more than the largest 32-bit int is rejected rather than wrapped around.
    QTest::newRow("absurd width") << "%2147483648d" << FormatArgs{1};
}

void TestFormat::failures()
{
    QFETCH(QString, format);
    QFETCH(FormatArgs, args);
    try {
        Format(format, args);
        QFAIL("no exception");
    } catch (const ConvertError &e) {
        QCOMPARE(e.className(), QStringLiteral("EConvertError"));
        // The message quotes the whole format string, not only the bad directive.
        QCOMPARE(e.message(), QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    }
}

void TestFormat::separatorsComeFromSettings()
{
    SettingsGuard guard;
    // n, f, e and g all read the decimal separator from the settings, and n also reads the
    // thousand separator.
    formatSettings().decimalSeparator = u',';
    formatSettings().thousandSeparator = u'.';
    QCOMPARE(Format("%n|%f|%e|%g", {1234567.5, 2.5, 1000.0, 0.25}),
             QStringLiteral("1.234.567,50|2,50|1,00000000000000E+003|0,25"));
}

void TestFormat::currencyLayouts_data()
{
    QTest::addColumn<int>("currencyFormat");
    QTest::addColumn<int>("negCurrFormat");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // currencyFormat 0 to 3 puts the symbol before or after the number, with or without a blank.
    QTest::newRow("0 positive") << 0 << 1 << 1234.5 << "₩1,234.50";
    QTest::newRow("1 positive") << 1 << 1 << 1234.5 << "1,234.50₩";
    QTest::newRow("2 positive") << 2 << 1 << 1234.5 << "₩ 1,234.50";
    QTest::newRow("3 positive") << 3 << 1 << 1234.5 << "1,234.50 ₩";
    // negCurrFormat picks the layout for negative values; 0 puts the amount in brackets.
    QTest::newRow("neg 0") << 0 << 0 << -1234.5 << "(₩1,234.50)";
    QTest::newRow("neg 1") << 0 << 1 << -1234.5 << "-₩1,234.50";
    QTest::newRow("neg 5") << 0 << 5 << -1.0 << "-1.00₩";
    QTest::newRow("neg 8") << 0 << 8 << -1.0 << "-1.00 ₩";
    QTest::newRow("neg 12") << 0 << 12 << -1.0 << "₩ -1.00";
    QTest::newRow("neg 15") << 0 << 15 << -1.0 << "(1.00 ₩)";
    // A value that rounds to zero is formatted as positive, so the negative layout is not used.
    QTest::newRow("rounds to zero is positive") << 1 << 0 << -0.001 << "0.00₩";
}

void TestFormat::currencyLayouts()
{
    QFETCH(int, currencyFormat);
    QFETCH(int, negCurrFormat);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The guard is built before the three settings change, so the next row starts from the earlier
    // ones.
    SettingsGuard guard;
    formatSettings().currencyString = QStringLiteral("₩");
    formatSettings().currencyFormat = currencyFormat;
    formatSettings().negCurrFormat = negCurrFormat;
    QCOMPARE(Format("%m", {value}), expected);
}

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
