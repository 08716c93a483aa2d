#include "common/uCommDate.h"

#include <QList>
#include <QTest>

#include <ctime>

namespace {

// A default no reader could produce from these rows.
constexpr TDateTime kDefault = 12345.25;

TDateTime dateOf(int y, int m, int d)
{
    TDateTime value = 0;
    if (!tryEncodeDate(y, m, d, value))
        qFatal("bad test date");
    return value;
}

TDateTime timeOf(int h, int n, int s)
{
    TDateTime value = 0;
    if (!tryEncodeTime(h, n, s, 0, value))
        qFatal("bad test time");
    return value;
}

} // namespace

class TestCommDate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dateReader_data();
    void dateReader();
    void dateTimeReader_data();
    void dateTimeReader();
    void dateTimeBeforeDayZeroKeepsItsTime();
};

void TestCommDate::initTestCase()
{
    // A zone with daylight saving, so a reader that went through local time would show it.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestCommDate::dateReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TDateTime>("expected");
    QTest::newRow("separators ignored") << "2017-06-28" << dateOf(2017, 6, 28);
    QTest::newRow("plain digits") << "20170628" << dateOf(2017, 6, 28);
    QTest::newRow("time digits ignored") << "20170628 23:59" << dateOf(2017, 6, 28);
    QTest::newRow("30 February") << "20170230" << kDefault;
    QTest::newRow("29 February leap year") << "2016/02/29" << dateOf(2016, 2, 29);
    QTest::newRow("29 February 1900 is no date") << "19000229" << kDefault;
    QTest::newRow("unpadded month reads as month 62") << "2017-6-28" << kDefault;
    QTest::newRow("year 0") << "00000101" << kDefault;
    QTest::newRow("too few digits") << "201706" << kDefault;
    QTest::newRow("empty") << "" << kDefault;
    QTest::newRow("year 1") << "00010101" << dateOf(1, 1, 1);
}

void TestCommDate::dateReader()
{
    QFETCH(QString, text);
    QFETCH(TDateTime, expected);
    QCOMPARE(YYYYMMDDToDateDef(text, kDefault), expected);
}

void TestCommDate::dateTimeReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TDateTime>("expected");
    QTest::newRow("fourteen digits") << "20170628142501" << dateOf(2017, 6, 28) + timeOf(14, 25, 1);
    QTest::newRow("with separators") << "2017-06-28 14:25:01" << dateOf(2017, 6, 28) + timeOf(14, 25, 1);
    QTest::newRow("date only is midnight") << "20170628" << dateOf(2017, 6, 28);
    QTest::newRow("hour and minute only") << "201706281425" << dateOf(2017, 6, 28) + timeOf(14, 25, 0);
    QTest::newRow("hour 24") << "20170628240000" << kDefault;
    QTest::newRow("minute 60") << "20170628006000" << kDefault;
    QTest::newRow("second 60") << "20170628000060" << kDefault;
    QTest::newRow("bad date, good time") << "20170230120000" << kDefault;
    // 02:30 on this night does not exist in Berlin; the value is naive and keeps it.
    QTest::newRow("daylight-saving gap time") << "20170326023000" << dateOf(2017, 3, 26) + timeOf(2, 30, 0);
}

void TestCommDate::dateTimeReader()
{
    QFETCH(QString, text);
    QFETCH(TDateTime, expected);
    QCOMPARE(YYYYMMDDhhnnssToDateTimeDef(text, kDefault), expected);
}

void TestCommDate::dateTimeBeforeDayZeroKeepsItsTime()
{
    // Before 1899-12-30 the day number is negative and the time counts away from zero, so the
    // value still decodes to its own date and time rather than a day later.
    const TDateTime value = YYYYMMDDhhnnssToDateTimeDef(QStringLiteral("18000101180000"), kDefault);
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    decodeDate(value, y, m, d);
    decodeTime(value, h, n, s, z);
    QCOMPARE(QList<int>({y, m, d, h, n, s}), QList<int>({1800, 1, 1, 18, 0, 0}));
}

QTEST_APPLESS_MAIN(TestCommDate)
#include "tst_commdate.moc"
