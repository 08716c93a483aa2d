/*
 * Checks the TDateTime helpers, which hold a moment as a double count of days from day 0
 * (1899-12-30), with the time of day as the fraction. The tests cover encoding and decoding of
 * parts, rejection of bad parts, and millisecond round trips across years 1 to 9999. They also
 * cover rounding on decode, naive conversion to and from QDateTime, and FormatDateTime patterns.
 * decode and partsText turn a value into zero-padded text, so a whole result compares in one
 * QCOMPARE and prints readably when it fails. Tests that change the process-wide separators hold a
 * SeparatorGuard, and the Qt conversion test sets TZ and restores it through a scope guard.
 */
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTest>

#include <limits>

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void encodeKnownValues_data();
    void encodeKnownValues();
    void invalidPartsRaise_data();
    void invalidPartsRaise();
    void everyMillisecondRoundTrips();
    void decodeRoundsToNearestMillisecond_data();
    void decodeRoundsToNearestMillisecond();
    void qtConversionsAreNaive();
    void nowHasMilliseconds();
    void formatPatterns_data();
    void formatPatterns();
    void separatorsFollowSettings();
};

namespace {

// Year, month, day, hour, minute (n, as in the pattern letters), second and millisecond.
struct Parts
{
    int y, m, d, h, n, s, z;
};

// Parts starts zero-initialised, so any field that decodeDate or decodeTime leaves unwritten reads
// as 0; out-of-range inputs are expected to decode to all zeros.
Parts decode(TDateTime v)
{
    Parts p{};
    decodeDate(v, p.y, p.m, p.d);
    decodeTime(v, p.h, p.n, p.s, p.z);
    return p;
}

QString partsText(const Parts &p)
{
    // Fixed widths give one comparable string; an all-zero result prints as 0000-00-00
    // 00:00:00.000.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", p.y, p.m, p.d, p.h, p.n, p.s, p.z);
}

// Restores the process-wide separators whatever a test does to them.
struct SeparatorGuard
{
    // The settings are copied when the guard is built, and the destructor writes the copy back
    // even when a failing QCOMPARE returns early from the test.
    FormatSettings saved = formatSettings();
    ~SeparatorGuard() { formatSettings() = saved; }
};

} // namespace

void TestDateTime::encodeKnownValues_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("z");
    QTest::addColumn<double>("expected");

    QTest::newRow("day zero") << 1899 << 12 << 30 << 0 << 0 << 0 << 0 << 0.0;
    QTest::newRow("noon of day zero") << 1899 << 12 << 30 << 12 << 0 << 0 << 0 << 0.5;
    // 1900-01-01 is 2, not 1, because 1899-12-31 is day 1.
    QTest::newRow("1900-01-01") << 1900 << 1 << 1 << 0 << 0 << 0 << 0 << 2.0;
    // 18:00 is 0.75 of a day, added to day 45356.
    QTest::newRow("2024-03-05 18:00") << 2024 << 3 << 5 << 18 << 0 << 0 << 0 << 45356.75;
    // Before day 0 the time is subtracted: the fraction's magnitude is the time of day.
    QTest::newRow("1899-12-29 06:00") << 1899 << 12 << 29 << 6 << 0 << 0 << 0 << -1.25;
    // A whole day before day 0 has no fraction, so midnight is exactly -1.
    QTest::newRow("1899-12-29 00:00") << 1899 << 12 << 29 << 0 << 0 << 0 << 0 << -1.0;
    // The two ends of the range: year 1 and year 9999.
    QTest::newRow("first day") << 1 << 1 << 1 << 0 << 0 << 0 << 0 << -693593.0;
    QTest::newRow("last day") << 9999 << 12 << 31 << 0 << 0 << 0 << 0 << 2958465.0;
    QTest::newRow("leap day 2024") << 2024 << 2 << 29 << 0 << 0 << 0 << 0 << 45351.0;
    QTest::newRow("leap day 2000") << 2000 << 2 << 29 << 0 << 0 << 0 << 0 << 36585.0;
}

void TestDateTime::encodeKnownValues()
{
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(int, h);
    QFETCH(int, n);
    QFETCH(int, s);
    QFETCH(int, z);
    QFETCH(double, expected);

    const TDateTime v = encodeDateTime(y, m, d, h, n, s, z);
    QCOMPARE(v, expected);
    const Parts p = decode(v);
    // Compared as text so that a mismatch shows all seven parts at once.
    QCOMPARE(partsText(p), partsText({y, m, d, h, n, s, z}));
}

void TestDateTime::invalidPartsRaise_data()
{
    QTest::addColumn<QList<int>>("parts");
    QTest::addColumn<QString>("message");

    const QString dateText = QStringLiteral("Invalid argument to date encode");
    const QString timeText = QStringLiteral("Invalid argument to time encode");
    QTest::newRow("2023-02-29") << QList<int>{2023, 2, 29, 0, 0, 0, 0} << dateText;
    // 1900 is divisible by 100 but not by 400, so it has no February 29.
    QTest::newRow("1900-02-29") << QList<int>{1900, 2, 29, 0, 0, 0, 0} << dateText;
    QTest::newRow("april 31") << QList<int>{2024, 4, 31, 0, 0, 0, 0} << dateText;
    QTest::newRow("year 0") << QList<int>{0, 1, 1, 0, 0, 0, 0} << dateText;
    QTest::newRow("year 10000") << QList<int>{10000, 1, 1, 0, 0, 0, 0} << dateText;
    QTest::newRow("month 13") << QList<int>{2024, 13, 1, 0, 0, 0, 0} << dateText;
    QTest::newRow("month 0") << QList<int>{2024, 0, 1, 0, 0, 0, 0} << dateText;
    QTest::newRow("day 0") << QList<int>{2024, 1, 0, 0, 0, 0, 0} << dateText;
    // Time fields are checked on the 24-hour clock, with 0 to 59 for minutes and seconds and 0 to
    // 999 for milliseconds.
    QTest::newRow("hour 24") << QList<int>{2024, 1, 1, 24, 0, 0, 0} << timeText;
    QTest::newRow("minute 60") << QList<int>{2024, 1, 1, 0, 60, 0, 0} << timeText;
    QTest::newRow("second 60") << QList<int>{2024, 1, 1, 0, 0, 60, 0} << timeText;
    QTest::newRow("ms 1000") << QList<int>{2024, 1, 1, 0, 0, 0, 1000} << timeText;
    QTest::newRow("negative ms") << QList<int>{2024, 1, 1, 0, 0, 0, -1} << timeText;
    QTest::newRow("negative hour") << QList<int>{2024, 1, 1, -1, 0, 0, 0} << timeText;
}

void TestDateTime::invalidPartsRaise()
{
    QFETCH(QList<int>, parts);
    QFETCH(QString, message);

    // The expected message picks the try-function: date rows go to tryEncodeDate with the first
    // three parts, time rows to tryEncodeTime with the last four.
    const bool isDate = message.contains(QLatin1String("date"));
    // A failed try must not write its output, so it starts at 42 and must still be 42 afterwards.
    TDateTime untouched = 42;
    if (isDate)
        QVERIFY(!tryEncodeDate(parts[0], parts[1], parts[2], untouched));
    else
        QVERIFY(!tryEncodeTime(parts[3], parts[4], parts[5], parts[6], untouched));
    QCOMPARE(untouched, 42.0);

    try {
        // Each row has one bad part, so the message from encodeDateTime shows whether the date
        // check or the time check failed.
        encodeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
        QFAIL("no exception");
    } catch (const ConvertError &e) {
        // The exception reports the class name EConvertError, not the C++ type name.
        QCOMPARE(e.className(), QStringLiteral("EConvertError"));
        QCOMPARE(e.message(), message);
    }
}

void TestDateTime::everyMillisecondRoundTrips()
{
    // The last second of days across the range, including days before day 0 where the time
    // is subtracted: every millisecond must come back as it went in.
    const QList<QList<int>> days{{1, 1, 1}, {1899, 12, 29}, {1899, 12, 30}, {2026, 12, 13}, {9999, 12, 31}};
    for (const QList<int> &day : days) {
        for (int ms = 0; ms < 1000; ++ms) {
            // The last second of the day leaves the least room: a decode that rounded .999 up
            // would carry into the next day.
            const TDateTime v = encodeDateTime(day[0], day[1], day[2], 23, 59, 59, ms);
            const Parts p = decode(v);
            if (p.y != day[0] || p.m != day[1] || p.d != day[2] || p.h != 23 || p.n != 59 || p.s != 59 || p.z != ms)
                QFAIL(qPrintable(QStringLiteral("ms %1 of %2 decoded as %3").arg(ms).arg(day[0]).arg(partsText(p))));
        }
    }
}

void TestDateTime::decodeRoundsToNearestMillisecond_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // One millisecond as a fraction of a day of 86,400,000 ms.
    const double ms = 1.0 / 86400000.0;
    // 0.4 ms short of day 1 rounds up to its midnight, so the date must follow the rounded time
    // rather than the truncated day.
    QTest::newRow("just below midnight") << 1.0 - 0.4 * ms << QStringLiteral("1899-12-31 00:00:00.000");
    QTest::newRow("0.6 ms rounds up") << 45356.0 + 0.6 * ms << QStringLiteral("2024-03-05 00:00:00.001");
    QTest::newRow("0.4 ms rounds down") << 45356.0 + 0.4 * ms << QStringLiteral("2024-03-05 00:00:00.000");
    // Whole part 0 and magnitude .25 give day zero at 06:00: for negative values the fraction's
    // magnitude is the time of day.
    QTest::newRow("-0.25 is day zero 06:00") << -0.25 << QStringLiteral("1899-12-30 06:00:00.000");
    // Whole part -1 is 1899-12-29, and magnitude .5 is noon.
    QTest::newRow("-1.5 is the day before, noon") << -1.5 << QStringLiteral("1899-12-29 12:00:00.000");
    // One day below the first valid day (-693593) and one past the last (2958465) both decode to
    // all zeros, as do NaN and infinity.
    QTest::newRow("before the first day") << -693594.0 << QStringLiteral("0000-00-00 00:00:00.000");
    QTest::newRow("after the last day") << 2958466.0 << QStringLiteral("0000-00-00 00:00:00.000");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0000-00-00 00:00:00.000");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QStringLiteral("0000-00-00 00:00:00.000");
}

void TestDateTime::decodeRoundsToNearestMillisecond()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(partsText(decode(value)), expected);
}

void TestDateTime::qtConversionsAreNaive()
{
    // Local wall-clock date and time in, the same out, with no zone arithmetic in between.
    const QByteArray savedTz = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        if (savedTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedTz);
        // tzset makes the C library read TZ again, so local time follows the restored value.
        tzset();
    });
    // A zone with summer-time changes; the 02:30 readings below fall at those changes, where zone
    // arithmetic would shift or reject them.
    qputenv("TZ", "Europe/Berlin");
    tzset();

    const QDateTime summer(QDate(2024, 7, 1), QTime(13, 45, 7, 123));
    QCOMPARE(fromQDateTime(summer), encodeDateTime(2024, 7, 1, 13, 45, 7, 123));
    const QDateTime early(QDate(1899, 12, 29), QTime(6, 0));
    // Before day 0 the conversion must give the same negative value as encodeDateTime.
    QCOMPARE(fromQDateTime(early), -1.25);
    // A UTC value is read as it reads, not converted to local time.
    QCOMPARE(fromQDateTime(QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)),
             encodeDateTime(2024, 3, 31, 2, 30, 0, 0));

    // The .999 ms must survive the trip into QDateTime unchanged.
    const QDateTime back = toQDateTime(encodeDateTime(2024, 10, 27, 2, 30, 0, 999));
    QCOMPARE(back.date(), QDate(2024, 10, 27));
    QCOMPARE(back.time(), QTime(2, 30, 0, 999));
    QCOMPARE(toQDateTime(-1.25).date(), QDate(1899, 12, 29));
    QCOMPARE(toQDateTime(-1.25).time(), QTime(6, 0));

    // An invalid QDateTime gives 0, and a NaN gives an invalid QDateTime.
    QCOMPARE(fromQDateTime(QDateTime()), 0.0);
    QVERIFY(!toQDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
}

void TestDateTime::nowHasMilliseconds()
{
    // The bracket holds only if nowDateTime and fromQDateTime agree on the local clock and keep
    // milliseconds.
    const TDateTime before = fromQDateTime(QDateTime::currentDateTime());
    const TDateTime now = nowDateTime();
    const TDateTime after = fromQDateTime(QDateTime::currentDateTime());
    QVERIFY(before <= now && now <= after);
    // Whole milliseconds: decoding and encoding again changes nothing.
    const Parts p = decode(now);
    QCOMPARE(encodeDateTime(p.y, p.m, p.d, p.h, p.n, p.s, p.z), now);
}

void TestDateTime::formatPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Fixed values shared by the rows below: one in the afternoon, one with single-digit fields,
    // one just after midnight.
    const TDateTime log = encodeDateTime(2026, 12, 13, 14, 35, 2, 17);
    const TDateTime sql = encodeDateTime(2024, 3, 5, 13, 45, 7, 123);
    const TDateTime morning = encodeDateTime(2024, 3, 5, 3, 4, 5, 6);
    const TDateTime midnight = encodeDateTime(2024, 3, 5, 0, 5, 0, 0);

    // The patterns the logger and the SQL dialects use.
    QTest::newRow("log date") << "yyyymmdd" << log << "20261213";
    QTest::newRow("log time") << "yyyymmdd_hhnnss.zzz" << log << "20261213_143502.017";
    // The trailing 0 is no pattern letter and is copied after the milliseconds.
    QTest::newRow("datetime millis") << "YYYY-MM-DD hh:nn:ss.zzz0" << sql << "2024-03-05 13:45:07.1230";
    QTest::newRow("time millis") << "hh:nn:ss.zzz0" << sql << "13:45:07.1230";
    QTest::newRow("datetime") << "YYYY-MM-DD hh:nn:ss" << sql << "2024-03-05 13:45:07";
    QTest::newRow("access datetime") << "#YYYY-MM-DD hh.nn.ss#" << sql << "#2024-03-05 13.45.07#";
    QTest::newRow("access date") << "#YYYY-MM-DD#" << sql << "#2024-03-05#";
    QTest::newRow("access time") << "#hh.nn.ss#" << sql << "#13.45.07#";
    QTest::newRow("compact datetime") << "YYYYMMDDhhnnss" << sql << "20240305134507";
    // A slash writes the settings' date separator, here '-' as formatPatterns sets it.
    QTest::newRow("slash is the date separator") << "YYYY/MM/DD" << sql << "2024-03-05";

    // Letters and counts.
    QTest::newRow("unpadded") << "h:n:s z" << morning << "3:4:5 6";
    QTest::newRow("padded") << "hh:nn:ss zz zzz" << morning << "03:04:05 06 006";
    // Counts beyond the longest form give the same as that form: hhh as hh, zzzz as zzz.
    QTest::newRow("over-long counts cap") << "hhh nnn sss zzzz" << sql << "13 45 07 123";
    // One or two y give two digits; three or more give four.
    QTest::newRow("years") << "y yy yyy yyyy yyyyy" << sql << "24 24 2024 2024 2024";
    QTest::newRow("months") << "m mm mmm mmmm mmmmm" << sql << "3 03 Mar March March";
    QTest::newRow("days") << "d dd ddd dddd" << sql << "5 05 Tue Tuesday";
    QTest::newRow("day names by a") << "aaa aaaa" << sql << "Tue Tuesday";
    QTest::newRow("upper case") << "YYYY MM DD HH NN SS ZZZ" << sql << "2024 03 05 13 45 07 123";
    // m right after an h, with or without a separator, means minutes; after s or on its own it
    // means the month.
    QTest::newRow("m after h is minutes") << "hh:mm" << sql << "13:45";
    QTest::newRow("m after s is the month") << "hh:ss:mm" << sql << "13:07:03";
    QTest::newRow("m after h, no separator") << "hhmm" << sql << "1345";
    QTest::newRow("mm on its own is the month") << "mm:ss" << sql << "03:07";

    // 12-hour clocks; the marker keeps the pattern's letter case.
    QTest::newRow("am/pm") << "hh am/pm" << sql << "01 pm";
    QTest::newRow("AM/PM at midnight") << "hh AM/PM" << midnight << "12 AM";
    QTest::newRow("a/p") << "h a/p" << sql << "1 p";
    QTest::newRow("A/P") << "h A/P" << morning << "3 A";
    // ampm writes PM in capitals although the pattern is lower case.
    QTest::newRow("ampm") << "hh ampm" << sql << "01 PM";
    // A quoted marker is copied as text and does not switch to the 12-hour clock, so the hour
    // stays 13.
    QTest::newRow("quoted marker is no marker") << "hh \"AM/PM\"" << sql << "13 AM/PM";
    // Quoted text before the marker does not stop the unquoted am/pm from taking effect.
    QTest::newRow("quoted text before marker") << "hh:nn 'a' am/pm" << sql << "01:45 a pm";

    // Literals and other characters.
    QTest::newRow("quoted letters") << "'hh' \"mm\" x" << sql << "hh mm x";
    // An unclosed quote copies the rest of the pattern as written.
    QTest::newRow("unclosed quote runs to the end") << "hh 'yyyy" << sql << "13 yyyy";
    QTest::newRow("other letters copied") << "q e g" << sql << "q e g";
    QTest::newRow("korean copied") << QStringLiteral("yyyy년 m월") << sql << QStringLiteral("2024년 3월");

    // Composite patterns.
    QTest::newRow("c with time") << "c" << sql << "2024-03-05 13:45:07";
    QTest::newRow("c at midnight") << "c" << encodeDate(2024, 3, 5) << "2024-03-05";
    // t gives the time without seconds, tt with seconds.
    QTest::newRow("t tt") << "t|tt" << sql << "13:45|13:45:07";
    // ddddd is the short date and dddddd the long date.
    QTest::newRow("ddddd") << "ddddd" << sql << "2024-03-05";
    QTest::newRow("dddddd") << "dddddd" << sql << "Tuesday, March 5, 2024";

    // Negative values format by the same rule: 06:00 on the day before day 0, a Friday.
    QTest::newRow("before day 0") << "yyyy-mm-dd hh:nn ddd" << -1.25 << "1899-12-29 06:00 Fri";

    // Only the empty pattern stands for c.
    QTest::newRow("empty with time") << "" << sql << "2024-03-05 13:45:07";
    QTest::newRow("empty at midnight") << "" << encodeDate(2024, 3, 5) << "2024-03-05";
    // Any time other than midnight, even one second, keeps the time part.
    QTest::newRow("empty one second after midnight")
        << "" << encodeDateTime(2024, 3, 5, 0, 0, 1, 0) << "2024-03-05 00:00:01";
    QTest::newRow("empty before day 0") << "" << -1.25 << "1899-12-29 06:00:00";
    // A blank or empty quotes make a pattern that is not empty, so it is not replaced by c.
    QTest::newRow("blank is no c") << " " << sql << " ";
    QTest::newRow("empty quotes are no c") << "\"\"" << sql << "";
}

void TestDateTime::formatPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);

    // The guard is built before the separators change, so every row starts and ends with the
    // earlier settings.
    SeparatorGuard guard;
    formatSettings().dateSeparator = u'-';
    formatSettings().timeSeparator = u':';
    QCOMPARE(FormatDateTime(pattern, value), expected);
}

void TestDateTime::separatorsFollowSettings()
{
    const TDateTime v = encodeDateTime(2024, 3, 5, 13, 45, 7, 0);
    {
        SeparatorGuard guard;
        formatSettings().dateSeparator = u'.';
        formatSettings().timeSeparator = u'h';
        // The quoted /: is copied as written, while the unquoted / and : and the expansion of c
        // take the separators from the settings.
        QCOMPARE(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn '/:' c"), v),
                 QStringLiteral("2024.03.05 13h45 /: 2024.03.05 13h45h07"));
        // A null separator writes nothing.
        formatSettings().dateSeparator = QChar();
        QCOMPARE(FormatDateTime(QStringLiteral("yyyy/mm"), v), QStringLiteral("202403"));
    }
    // Outside the block the guard has put back the earlier settings, which this line expects to
    // use '-' and ':'.
    QCOMPARE(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), v), QStringLiteral("2024-03-05 13:45"));
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
