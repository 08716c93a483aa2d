/*
 * Tests colour parsing and conversion, FILETIME and file-modification times read as local
 * TDateTime, and IME conversion settings on widgets. initTestCase fixes the process time zone to
 * Asia/Seoul and calls tzset, so every local-time expectation is UTC plus nine hours. TColor
 * values are BGR, and a set top bit marks a system colour. ColorToRGB resolves system colours
 * through the application palette, which colorToRgb sets to known values and restores afterwards.
 * IME tests check both the imeConversion property and the input-method hints a mode leaves on a
 * widget.
 */
#include "common/uCommColor.h"
#include "common/uCommSystem.h"
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"

#include <QColor>
#include <QDate>
#include <QTest>
#include <QTime>
#include <QVariant>

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTemporaryDir>

#include <cstdint>
#include <ctime>

namespace {

// Returned by StrToColorDef whenever parsing fails. It differs from every valid result in the
// table, so a fallback cannot pass for a parse.
constexpr TColor kDefaultColor = 0x12345678;

TDateTime localDateTime(int y, int m, int d, int h, int n, int s, int ms)
{
    return encodeDateTime(y, m, d, h, n, s, ms);
}

// FILETIME of a UTC moment plus some extra ticks.
std::uint64_t fileTimeOfUtc(const QDateTime &utc, std::uint64_t extraTicks)
{
    // One millisecond is 10,000 ticks of 100 ns. The added constant is the 1601-to-1970 offset in
    // those ticks, and extraTicks adds precision below a millisecond.
    return std::uint64_t(utc.toMSecsSinceEpoch()) * 10000u + 116444736000000000ULL + extraTicks;
}

} // namespace

Q_DECLARE_METATYPE(TImeMode)

class TestCommColorSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void strToColorDef_data();
    void strToColorDef();
    void colorToRgb();

    void fileTimeToDateTimeLocal();
    void lastWriteTimeIsTheFilesLocalTime();
    void lastWriteTimeOfMissingFileRaises();

    void imeConversion_data();
    void imeConversion();
    void imeLeavesWidgetsWithoutInputMethodAlone();
    void imeNoWindowMeansMainWindowNoControlMeansNothing();
};

void TestCommColorSystem::initTestCase()
{
    // Seoul has no daylight saving: UTC + 9 all year.
    qputenv("TZ", "Asia/Seoul");
    // tzset makes the C library reread TZ, so local conversions in this process use the new zone.
    tzset();
}

// Names ignore case and take no "cl" prefix. "$" hex of up to eight digits is read as the BGR
// value as it stands, so "$00FF00" is green. Decimal, prefixed, blank-padded, nine-digit or
// non-hex text returns the default.
void TestCommColorSystem::strToColorDef_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TColor>("expected");
    QTest::newRow("name") << "Red" << TColor(0x0000FF);
    QTest::newRow("name, any case") << "rED" << TColor(0x0000FF);
    QTest::newRow("system colour") << "btnface" << TColor(0xFF00000F);
    QTest::newRow("named green is dark") << "Green" << TColor(0x008000);
    QTest::newRow("none") << "None" << TColor(0x1FFFFFFF);
    QTest::newRow("hex is BGR: pure green") << "$00FF00" << TColor(0x00FF00);
    QTest::newRow("hex, lower case, short") << "$ff" << TColor(0xFF);
    QTest::newRow("hex, eight digits") << "$FF00000F" << TColor(0xFF00000F);
    QTest::newRow("empty") << "" << kDefaultColor;
    QTest::newRow("decimal") << "255" << kDefaultColor;
    QTest::newRow("already prefixed") << "clRed" << kDefaultColor;
    QTest::newRow("unknown name") << "Rouge" << kDefaultColor;
    QTest::newRow("dollar alone") << "$" << kDefaultColor;
    QTest::newRow("nine hex digits") << "$123456789" << kDefaultColor;
    QTest::newRow("bad hex digit") << "$00GG00" << kDefaultColor;
    QTest::newRow("blank around name") << " Red" << kDefaultColor;
}

void TestCommColorSystem::strToColorDef()
{
    QFETCH(QString, text);
    QFETCH(TColor, expected);
    QCOMPARE(StrToColorDef(text, kDefaultColor), expected);
}

void TestCommColorSystem::colorToRgb()
{
    // Known palette colours make system-colour results checkable: Button 0x112233 comes back in
    // BGR as 0x332211.
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Button, QColor(0x11, 0x22, 0x33));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x44, 0x55, 0x66));
    QGuiApplication::setPalette(palette);

    QCOMPARE(ColorToRGB(0xC5C5C5), TColor(0xC5C5C5));
    QCOMPARE(ColorToRGB(0x1FFFFFFF), TColor(0xFFFFFF)); // clNone: its low bytes
    QCOMPARE(ColorToRGB(0xFF00000F), TColor(0x332211)); // clBtnFace
    QCOMPARE(ColorToRGB(0xFF000011), TColor(0x665544)); // clGrayText
    QCOMPARE(ColorToRGB(0x8000000F), TColor(0x332211)); // the top bit alone marks a system colour
    QCOMPARE(ColorToRGB(0xFF000019), TColor(0));        // unused index
    QCOMPARE(ColorToRGB(0xFF0000FF), TColor(0));        // beyond the table
    QGuiApplication::setPalette(QPalette());
}

void TestCommColorSystem::fileTimeToDateTimeLocal()
{
    const TDateTime def = 777.0;
    // A zero file time gives 0.0, not the default. UINT64_MAX falls outside the date range and
    // gives the default.
    QCOMPARE(FileTimeToDateTimeLocal(0, def), 0.0);
    // 14:25:01.123 4567 UTC is 23:25:01.123 in Seoul: ticks below a millisecond are dropped.
    const QDateTime utc(QDate(2017, 6, 28), QTime(14, 25, 1, 123), Qt::UTC);
    QCOMPARE(FileTimeToDateTimeLocal(fileTimeOfUtc(utc, 4567), def), localDateTime(2017, 6, 28, 23, 25, 1, 123));
    // The largest file times lie tens of thousands of years on.
    QCOMPARE(FileTimeToDateTimeLocal(UINT64_MAX, def), def);
}

void TestCommColorSystem::lastWriteTimeIsTheFilesLocalTime()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("stamp.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    QVERIFY(file.flush()); // a write at close would stamp the file anew
    const QDateTime stamp(QDate(2020, 1, 2), QTime(3, 4, 5, 678));
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    // The file's modification time is read as local time, so a stamp set without a zone comes back
    // unchanged.
    QCOMPARE(GetFileLastWriteTime(file.fileName()), localDateTime(2020, 1, 2, 3, 4, 5, 678));

    // Read afresh each call: a new stamp shows at once.
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.setFileTime(stamp.addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(GetFileLastWriteTime(file.fileName()), localDateTime(2020, 1, 2, 3, 5, 5, 678));
}

void TestCommColorSystem::lastWriteTimeOfMissingFileRaises()
{
    QTemporaryDir dir;
    try {
        GetFileLastWriteTime(dir.filePath(QStringLiteral("missing.ini")));
        QFAIL("no exception");
    } catch (const OsError &e) {
        QCOMPARE(e.code(), ENOENT);
    }
}

// Alpha modes add PreferLatin and set conversion 0. Native modes clear LatinOnly and set 1.
// Katakana modes set 2 and keep the hints. Disable, close, open and don't-care leave both
// untouched.
void TestCommColorSystem::imeConversion_data()
{
    QTest::addColumn<TImeMode>("mode");
    QTest::addColumn<QVariant>("conversion");
    QTest::addColumn<int>("hints");
    // Every widget starts with LatinOnly and NoPredictiveText.
    const int start = Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
    const int latin = start | Qt::ImhPreferLatin;
    const int native = Qt::ImhNoPredictiveText;
    QTest::newRow("imDisable") << imDisable << QVariant() << start;
    QTest::newRow("imClose") << imClose << QVariant() << start;
    QTest::newRow("imOpen") << imOpen << QVariant() << start;
    QTest::newRow("imDontCare") << imDontCare << QVariant() << start;
    QTest::newRow("imSAlpha") << imSAlpha << QVariant(0) << latin;
    QTest::newRow("imAlpha") << imAlpha << QVariant(0) << latin;
    QTest::newRow("imHira") << imHira << QVariant(1) << native;
    QTest::newRow("imChinese") << imChinese << QVariant(1) << native;
    QTest::newRow("imSHanguel") << imSHanguel << QVariant(1) << native;
    QTest::newRow("imHanguel") << imHanguel << QVariant(1) << native;
    QTest::newRow("imSKata") << imSKata << QVariant(2) << start;
    QTest::newRow("imKata") << imKata << QVariant(2) << start;
}

void TestCommColorSystem::imeConversion()
{
    QFETCH(TImeMode, mode);
    QFETCH(QVariant, conversion);
    QFETCH(int, hints);
    QLineEdit edit;
    edit.setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    SetControlIMEConversion(&edit, mode);
    QCOMPARE(edit.property("imeConversion"), conversion);
    QCOMPARE(int(edit.inputMethodHints()), hints);
}

void TestCommColorSystem::imeLeavesWidgetsWithoutInputMethodAlone()
{
    // A widget without WA_InputMethodEnabled gets neither the property nor any hints.
    QLabel label;
    QVERIFY(!label.testAttribute(Qt::WA_InputMethodEnabled));
    SetControlIMEConversion(&label, imHanguel);
    QVERIFY(!label.property("imeConversion").isValid());
    QCOMPARE(label.inputMethodHints(), Qt::ImhNone);
}

void TestCommColorSystem::imeNoWindowMeansMainWindowNoControlMeansNothing()
{
    // A null window means the main window. With no main window the call must simply return.
    Application::setMainWindow(nullptr);
    SetWindowIMEConversion(nullptr, imHanguel); // no main window: nothing to do, no crash

    QLineEdit mainWindow;
    Application::setMainWindow(&mainWindow);
    // A null control is ignored and never falls back to the main window, unlike
    // SetWindowIMEConversion.
    SetControlIMEConversion(nullptr, imAlpha);
    QVERIFY(!mainWindow.property("imeConversion").isValid());
    SetWindowIMEConversion(nullptr, imHanguel);
    QCOMPARE(mainWindow.property("imeConversion"), QVariant(1));
    Application::setMainWindow(nullptr);
}

QTEST_MAIN(TestCommColorSystem)
#include "tst_commcolor_system.moc"
