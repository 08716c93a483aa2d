/*
 * Checks three things: conversion of 64-bit tick counts (100 ns units from 1601-01-01 UTC) to
 * local TDateTime values, reading a file's last-write time on that scale, and the OsError raised
 * for a missing file. Each conversion row first sets TZ for the whole process, so its local result
 * depends on that row's zone, and cleanupTestCase unsets TZ once all slots have run. ticksOf puts
 * a UTC QDateTime on the same tick scale, so expected values are computed rather than written out.
 */
#include "platform/core/Exception.h"
#include "platform/core/FileTime.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

class TestFileTime : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void toLocalDateTime_data();
    void toLocalDateTime();
    void lastWriteTimeIsReadEachCall();
    void missingFileRaisesOsError();
};

namespace {

// The tick count of 1970-01-01 00:00 UTC, as the unix epoch row checks.
constexpr std::uint64_t kUnixEpoch = 116444736000000000ULL;

// The zone is part of each case: set it for the process as the conversion reads it.
void setZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

quint64 ticksOf(const QDateTime &utc)
{
    // Milliseconds times 10,000 ticks, plus the epoch offset; dates before 1970 have negative
    // milliseconds but still give a positive total back to 1601.
    return static_cast<quint64>(utc.toMSecsSinceEpoch() * 10000 + static_cast<qint64>(kUnixEpoch));
}

} // namespace

void TestFileTime::cleanupTestCase()
{
    qunsetenv("TZ");
    tzset();
}

void TestFileTime::toLocalDateTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<quint64>("fileTime");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expected"); // yyyy-mm-dd hh:nn:ss.zzz

    const quint64 sql = 133541199071230000ULL;     // 2024-03-05 13:45:07.123 UTC
    const quint64 lastMs = 2650467743999990000ULL; // 9999-12-31 23:59:59.999 UTC

    QTest::newRow("unix epoch") << QByteArray("UTC") << quint64(kUnixEpoch) << true << "1970-01-01 00:00:00.000";
    QTest::newRow("zero is 1601") << QByteArray("UTC") << quint64(0) << true << "1601-01-01 00:00:00.000";
    QTest::newRow("UTC") << QByteArray("UTC") << sql << true << "2024-03-05 13:45:07.123";
    // Ticks below a millisecond are cut off, never rounded up.
    QTest::newRow("sub-ms ticks") << QByteArray("UTC") << sql + 9999 << true << "2024-03-05 13:45:07.123";
    // Before 1970 too: one tick before the epoch is still 23:59:59.999.
    QTest::newRow("tick before 1970") << QByteArray("UTC") << quint64(kUnixEpoch - 1) << true
                                      << "1969-12-31 23:59:59.999";
    // Seoul is nine hours ahead of UTC, so 13:45 becomes 22:45 on the same day.
    QTest::newRow("Seoul") << QByteArray("Asia/Seoul") << sql << true << "2024-03-05 22:45:07.123";
    QTest::newRow("Seoul next day") << QByteArray("Asia/Seoul") << 133541424000000000ULL << true
                                    << "2024-03-06 05:00:00.000";
    // Summer time is applied to the instant, then the reading is kept as it is.
    QTest::newRow("Berlin summer") << QByteArray("Europe/Berlin")
                                   << ticksOf(QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC)) << true
                                   << "2024-07-01 12:00:00.000";
    QTest::newRow("last ms UTC") << QByteArray("UTC") << lastMs << true << "9999-12-31 23:59:59.999";
    // Nine hours ahead, the last UTC millisecond passes the end of year 9999, so the conversion
    // fails.
    QTest::newRow("last ms is year 10000 in Seoul") << QByteArray("Asia/Seoul") << lastMs << false << "";
    // Far beyond year 9999, and it must be rejected rather than wrap around.
    QTest::newRow("largest FILETIME") << QByteArray("UTC") << quint64(UINT64_MAX) << false << "";
}

void TestFileTime::toLocalDateTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(quint64, fileTime);
    QFETCH(bool, valid);
    QFETCH(QString, expected);

    setZone(zone);
    // Sentinel start value: a failed conversion must leave result at -7.
    TDateTime result = -7;
    QCOMPARE(fileTimeToLocalDateTime(fileTime, result), valid);
    if (valid)
        QCOMPARE(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), result), expected);
    else
        QCOMPARE(result, -7.0);
}

void TestFileTime::lastWriteTimeIsReadEachCall()
{
    setZone("Asia/Seoul");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stamp.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));

    const QDateTime first(QDate(2024, 3, 5), QTime(13, 45, 7, 123), Qt::UTC);
    QVERIFY(file.setFileTime(first, QFileDevice::FileModificationTime));
    // The raw tick value must match the stamp exactly, before any zone is applied.
    QCOMPARE(quint64(fileLastWriteFileTime(path)), ticksOf(first));
    TDateTime local = 0;
    QVERIFY(fileTimeToLocalDateTime(fileLastWriteFileTime(path), local));
    QCOMPARE(local, encodeDateTime(2024, 3, 5, 22, 45, 7, 123));

    // A change between two calls, to a stamp from before 1970 with 100 ns left over (Qt will
    // not set either, so the system call does).
    const QDateTime second(QDate(1960, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    const qint64 secondMs = second.toMSecsSinceEpoch(); // negative: whole seconds round down
    // Floor division: C++ division rounds toward zero, so subtracting 999 first rounds a negative
    // count down, which keeps the nanosecond part between 0 and 999,999,999.
    const qint64 wholeSeconds = (secondMs - 999) / 1000;
    // UTIME_OMIT leaves the access time as it is; the extra 700 ns are the 7 ticks the expected
    // value adds.
    const timespec times[2] = {{0, UTIME_OMIT}, {wholeSeconds, (secondMs - wholeSeconds * 1000) * 1000000 + 700}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    QCOMPARE(quint64(fileLastWriteFileTime(path)), ticksOf(second) + 7);
}

void TestFileTime::missingFileRaisesOsError()
{
    QTemporaryDir dir;
    try {
        fileLastWriteFileTime(dir.filePath(QStringLiteral("missing.txt")));
        QFAIL("no exception");
    } catch (const OsError &e) {
        // The code is the errno value, and the message starts with the code followed by CR LF.
        QCOMPARE(e.code(), ENOENT);
        QVERIFY2(e.message().startsWith(QStringLiteral("System Error. Code: %1.\r\n").arg(ENOENT)),
                 qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestFileTime)
#include "tst_filetime.moc"
