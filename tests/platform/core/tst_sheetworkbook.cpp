#include "platform/core/DateTime.h"
#include "platform/core/SheetWorkbook.h"
#include "platform/core/XlsxPackageCheck.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XlsxCells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <clocale>
#include <functional>
#include <locale.h>
#include <zlib.h>

namespace {

// The InvalidOpError text f raised, or "<no error>".
QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const InvalidOpError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// One part of a written .xlsx, through unzip.
QByteArray zipPart(const QString &path, const QString &part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// One part of a zip written by hand, so that a test decides how it is packed.
struct ZipPart
{
    QByteArray name;
    QByteArray data;
    bool stored = false;
    int strategy = Z_DEFAULT_STRATEGY;
};

QByteArray deflated(QByteArray data, int strategy)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, strategy);
    QByteArray packed(qsizetype(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return packed;
}

void putLe(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i, value >>= 8)
        out.append(char(value & 0xFF));
}

QByteArray zipOf(const QList<ZipPart> &parts)
{
    QByteArray zip;
    QByteArray directory;
    for (const ZipPart &part : parts) {
        const QByteArray packed = part.stored ? part.data : deflated(part.data, part.strategy);
        // From the version needed to the extra field's length, the same in both headers.
        QByteArray fields;
        putLe(fields, 20, 2);
        putLe(fields, 0, 2);
        putLe(fields, part.stored ? 0 : Z_DEFLATED, 2);
        putLe(fields, 0, 2);
        putLe(fields, 0x21, 2); // 1980-01-01
        putLe(fields, crc32(0, reinterpret_cast<const Bytef *>(part.data.constData()), uInt(part.data.size())), 4);
        putLe(fields, quint64(packed.size()), 4);
        putLe(fields, quint64(part.data.size()), 4);
        putLe(fields, quint64(part.name.size()), 2);
        putLe(fields, 0, 2);
        putLe(directory, 0x02014b50, 4);
        putLe(directory, 20, 2);
        directory += fields;
        putLe(directory, 0, 10); // comment length, disk, attributes
        putLe(directory, quint64(zip.size()), 4);
        directory += part.name;
        putLe(zip, 0x04034b50, 4);
        zip += fields + part.name + packed;
    }
    const qsizetype directoryOffset = zip.size();
    zip += directory;
    putLe(zip, 0x06054b50, 4);
    putLe(zip, 0, 4);
    putLe(zip, quint64(parts.size()), 2);
    putLe(zip, quint64(parts.size()), 2);
    putLe(zip, quint64(directory.size()), 4);
    putLe(zip, quint64(directoryOffset), 4);
    putLe(zip, 0, 2);
    return zip;
}

// Whether inflating `packed` in the check's pieces ever fills a piece exactly while all input
// is taken and the stream has not ended: the rest then waits inside inflate.
bool endsInsideInflate(QByteArray packed)
{
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef *>(packed.data());
    z.avail_in = uInt(packed.size());
    std::vector<Bytef> out(kXlsxCheckPiece);
    bool hidden = false;
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        hidden = hidden || (status == Z_OK && z.avail_out == 0 && z.avail_in == 0);
    }
    inflateEnd(&z);
    return hidden && status == Z_STREAM_END;
}

} // namespace

// The workbook model written with libxlsxwriter and read back with openpyxl.
class TestSheetWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void sheetNameRules_data();
    void sheetNameRules();
    void addedSheetsTakeFreeNames();
    void cellLimits();
    void writesKindsAndFormats();
    void failedSaveLeavesNoFile();
    void commaLocaleWritesPoints();
    void earlyDates();
    void hexRunsReadBackAsWritten();
    void damagedPackagesAreFound();
    void changedStoredPartIsFound();
    void rowStartAtPieceEnd_data();
    void rowStartAtPieceEnd();
    void fixedCodesEndingAtPieceEnd();
    void unmadePackageLeavesNoFileOpen();
    void failedCloseLeavesNoFileOpen();
};

void TestSheetWorkbook::sheetNameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Stock" << true;
    QTest::newRow("Korean") << "지점 재고" << true;
    QTest::newRow("inner quote") << "O'Neil" << true;
    QTest::newRow("31 characters") << QString(31, u'x') << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading quote") << "'x" << false;
    QTest::newRow("trailing quote") << "x'" << false;
    QTest::newRow("32 characters") << QString(32, u'x') << false;
    for (const char *ch : {"[", "]", ":", "*", "?", "/", "\\"})
        QTest::newRow(ch) << QStringLiteral("a%1b").arg(QLatin1String(ch)) << false;
}

void TestSheetWorkbook::sheetNameRules()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(SheetWorkbook::isValidSheetName(name), valid);
    SheetWorkbook book;
    book.addSheet();
    const QString error = refusal([&] { book.setSheetName(2, name); });
    QCOMPARE(error == QLatin1String("<no error>"), valid);
    QCOMPARE(book.sheet(2).name(), valid ? name : QStringLiteral("Sheet2"));
}

void TestSheetWorkbook::addedSheetsTakeFreeNames()
{
    SheetWorkbook book;
    QCOMPARE(book.sheetCount(), 1);
    QCOMPARE(book.sheet(1).name(), QStringLiteral("Sheet1"));
    // A name another sheet has, in any letter case, is refused; a sheet may change its own case.
    book.addSheet();
    QVERIFY(refusal([&] { book.setSheetName(2, QStringLiteral("SHEET1")); }).contains("cannot name sheet 2"));
    book.setSheetName(1, QStringLiteral("SHEET1"));
    // The lowest number above the count that no sheet takes: "sheet3" is taken, so 4.
    book.setSheetName(1, QStringLiteral("sheet3"));
    QCOMPARE(book.addSheet(), 3);
    QCOMPARE(book.sheet(3).name(), QStringLiteral("Sheet4"));
    QCOMPARE(refusal([&] { book.sheet(4); }), QStringLiteral("SheetWorkbook: there is no sheet 4."));
    QCOMPARE(refusal([&] { book.sheet(0); }), QStringLiteral("SheetWorkbook: there is no sheet 0."));
}

void TestSheetWorkbook::cellLimits()
{
    SheetWorkbook book;
    SheetWorkbook::Sheet &sheet = book.sheet(1);
    const QString outside = QStringLiteral("SheetWorkbook: cell (%1, %2) is outside the sheet.");
    QCOMPARE(refusal([&] { sheet.setNumber(0, 1, 1); }), outside.arg(0).arg(1));
    QCOMPARE(refusal([&] { sheet.setNumber(1, 0, 1); }), outside.arg(1).arg(0));
    QCOMPARE(refusal([&] { sheet.setString(1048577, 1, "x"); }), outside.arg(1048577).arg(1));
    QCOMPARE(refusal([&] { sheet.clearCell(1, 16385); }), outside.arg(1).arg(16385));
    QCOMPARE(refusal([&] { sheet.setString(1, 1, QString(32768, u'x')); }),
             QStringLiteral("SheetWorkbook: text in cell (1, 1) is longer than 32767 characters."));
    sheet.setNumber(1048576, 16384, 1);
    sheet.setString(1, 1, QString(32767, u'x'));
    QCOMPARE(sheet.cellCount(), 2);
}

void TestSheetWorkbook::writesKindsAndFormats()
{
    QTemporaryDir dir;
    SheetWorkbook book;
    SheetWorkbook::Sheet &first = book.sheet(1);
    using F = SheetWorkbook::NumberFormat;
    // Rows and cells set out of order, overwritten and cleared: the file holds the last state.
    first.setNumber(5, 2, -3);
    first.setString(1, 3, QStringLiteral("Sum"), F::Text);
    first.setString(1, 1, QStringLiteral("Code"), F::Text);
    first.setString(1, 2, QString(), F::Text); // a formatted blank cell
    first.setString(2, 1, QStringLiteral("000123"), F::Text);
    first.setString(2, 2, QStringLiteral("=1+2")); // text, never a formula
    first.setNumber(2, 3, 1250);
    first.setNumber(3, 1, 7);
    first.setString(3, 1, QStringLiteral("재고 상품 '007"));
    first.setString(3, 2, QStringLiteral("gone"));
    first.clearCell(3, 2);
    first.setString(3, 3, QStringLiteral("x"));
    first.setString(3, 3, QString());               // General "" clears, as a spreadsheet does
    first.setDateTime(4, 1, 45296.0, F::Date);      // 2024-01-05
    first.setDateTime(4, 2, 45296.75, F::DateTime); // 2024-01-05 18:00
    first.setDateTime(4, 3, 0.5, F::Time);          // 12:00
    first.setBoolean(5, 1, true);
    first.setNumber(5, 3, 0.1);
    const QString longest = QString(32767, u'가');
    first.setString(6, 1, longest, F::Text);
    book.setSheetName(book.addSheet(), QStringLiteral("지점"));
    book.sheet(2).setNumber(1, 1, 1);
    QCOMPARE(first.cellCount(), 14);

    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    book.saveXlsx(path);
    const XlsxBook read = readXlsx(path);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.sheets.size(), 2);
    QCOMPARE(read.sheets[0].name, QStringLiteral("Sheet1"));
    QCOMPARE(read.sheets[1].name, QStringLiteral("지점"));
    const XlsxSheet &s = read.sheets[0];
    QCOMPARE(s.row(1, 3), (QStringList{"s:Code|@", "n:|@", "s:Sum|@"}));
    QCOMPARE(s.row(2, 3), (QStringList{"s:000123|@", "s:=1+2|General", "n:1250|General"}));
    QCOMPARE(s.row(3, 3), (QStringList{"s:재고 상품 '007|General", "", ""}));
    QCOMPARE(s.row(4, 3),
             (QStringList{"d:2024-01-05T00:00:00|yyyy-mm-dd", "d:2024-01-05T18:00:00|yyyy-mm-dd hh:mm:ss",
                          "d:12:00:00|hh:mm:ss"}));
    QCOMPARE(s.row(5, 3), (QStringList{"b:true|General", "n:-3|General", "n:0.10000000000000001|General"}));
    QCOMPARE(s.cell("A6"), "s:" + longest + "|@");
    QCOMPARE(s.cells.size(), 14);
    QCOMPARE(read.sheets[1].cells, (QMap<QString, QString>{{"A1", "n:1|General"}}));
    // libxlsxwriter's temporary files went to the file's folder and are gone again.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
}

void TestSheetWorkbook::failedSaveLeavesNoFile()
{
    QTemporaryDir dir;
    SheetWorkbook book;
    book.sheet(1).setNumber(1, 1, 1);
    const QString path = dir.filePath(QStringLiteral("missing/book.xlsx"));
    try {
        book.saveXlsx(path);
        QFAIL("the save did not fail");
    } catch (const SheetSaveError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("SheetWorkbook.saveXlsx: Cannot write %1: ").arg(path)),
                 qPrintable(e.message()));
        QVERIFY(!e.reason().isEmpty() && !e.reason().endsWith(u'.'));
        QVERIFY(e.message().endsWith(e.reason() + u'.'));
    }
    QVERIFY(!QFile::exists(path));
}

// A process whose C locale writes "0,5" (Qt sets it from LANG) still writes "0.5" into the
// file, and keeps its locale. The locale is built for the test, as a machine may have none.
void TestSheetWorkbook::commaLocaleWritesPoints()
{
    QTemporaryDir locales;
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     locales.filePath(QStringLiteral("de_DE.UTF-8"))});
    if (!localedef.waitForFinished(120000) || localedef.exitCode() != 0)
        QSKIP("localedef cannot build de_DE.UTF-8 here (the locales package is missing)");
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    const QByteArray oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_NUMERIC, oldNumeric.constData());
        if (oldLocPath.isEmpty())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", oldLocPath);
    });
    QVERIFY(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
    QCOMPARE(std::localeconv()->decimal_point, ",");

    QTemporaryDir dir;
    SheetWorkbook book;
    SheetWorkbook::Sheet &sheet = book.sheet(1);
    sheet.setNumber(1, 1, 0.5);
    sheet.setNumber(1, 2, -1234.0625);
    sheet.setDateTime(1, 3, 45296.75, SheetWorkbook::NumberFormat::DateTime);
    const QString path = dir.filePath(QStringLiteral("comma.xlsx"));
    book.saveXlsx(path);

    QCOMPARE(std::localeconv()->decimal_point, ",");
    QCOMPARE(uselocale(locale_t(nullptr)), LC_GLOBAL_LOCALE);
    QVERIFY(zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml")).contains("<pageMargins left=\"0.7\""));
    const XlsxBook read = readXlsx(path);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.sheets[0].row(1, 3),
             (QStringList{"n:0.5|General", "n:-1234.0625|General", "d:2024-01-05T18:00:00|yyyy-mm-dd hh:mm:ss"}));
}

// The spreadsheet counts a 29 February 1900: dates before March 1900 must still read back as
// themselves; dates before 1900 have no serial and become text.
void TestSheetWorkbook::earlyDates()
{
    using F = SheetWorkbook::NumberFormat;
    struct Case
    {
        TDateTime value;
        F format;
        QString cell;
    };
    const QList<Case> cases = {
        {encodeDate(1900, 1, 1), F::Date, "d:1900-01-01T00:00:00|yyyy-mm-dd"},
        {encodeDate(1900, 2, 28) + 0.5, F::DateTime, "d:1900-02-28T12:00:00|yyyy-mm-dd hh:mm:ss"},
        {encodeDate(1900, 3, 1), F::Date, "d:1900-03-01T00:00:00|yyyy-mm-dd"},
        {encodeDate(2024, 2, 29), F::Date, "d:2024-02-29T00:00:00|yyyy-mm-dd"},
        {encodeDate(1899, 12, 31), F::Date, "s:1899-12-31|@"},
        {0.25, F::DateTime, "s:1899-12-30 06:00:00|@"},
        {-1.25, F::DateTime, "s:1899-12-29 06:00:00|@"},
        {encodeDate(1, 1, 1), F::Date, "s:0001-01-01|@"},
        {0.25, F::Time, "d:06:00:00|hh:mm:ss"},
    };
    QTemporaryDir dir;
    SheetWorkbook book;
    for (int i = 0; i < cases.size(); ++i)
        book.sheet(1).setDateTime(i + 1, 1, cases[i].value, cases[i].format);
    const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
    book.saveXlsx(path);
    const XlsxSheet read = readXlsx(path).sheets.value(0);
    for (int i = 0; i < cases.size(); ++i)
        QCOMPARE(read.cell(QStringLiteral("A%1").arg(i + 1)), cases[i].cell);
}

void TestSheetWorkbook::hexRunsReadBackAsWritten()
{
    const QStringList texts = {"_x0041_", "a_x00e9_b_X0041_c_x0042_", "__x0041__", "_x005F_", "_x041_", "_x00zz_", "x_",
                               "_"};
    QTemporaryDir dir;
    SheetWorkbook book;
    for (int i = 0; i < texts.size(); ++i)
        book.sheet(1).setString(i + 1, 1, texts[i], SheetWorkbook::NumberFormat::Text);
    const QString path = dir.filePath(QStringLiteral("hex.xlsx"));
    book.saveXlsx(path);
    const XlsxSheet read = readXlsx(path).sheets.value(0);
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(read.cell(QStringLiteral("A%1").arg(i + 1)), "s:" + texts[i] + "|@");
}

// A package made whole by zip from a sheet part that lost rows or its end (what libxlsxwriter
// packs after a failed write to its temporary files), or a zip damaged itself, is found.
void TestSheetWorkbook::damagedPackagesAreFound()
{
    QTemporaryDir dir;
    SheetWorkbook book;
    for (int row = 1; row <= 2000; ++row) {
        book.sheet(1).setString(row, 1, QStringLiteral("<row r=\"%1\"><c ").arg(row),
                                SheetWorkbook::NumberFormat::Text);
        book.sheet(1).setNumber(row, 2, row);
    }
    const QString path = dir.filePath(QStringLiteral("whole.xlsx"));
    book.saveXlsx(path);
    const std::vector<XlsxSheetCount> counts = {{2000}};
    QCOMPARE(checkXlsxPackage(path, counts), QString());
    QCOMPARE(checkXlsxPackage(path, {{2001}}),
             QStringLiteral("xl/worksheets/sheet1.xml in the package: 2001 rows were written, 2000 arrived"));

    // Repacked by Python's zipfile: a row taken out of the middle, the end cut off.
    const auto repacked = [&](const QString &name, const char *edit) {
        const QString out = dir.filePath(name);
        const QString script =
            QStringLiteral("import re, sys, zipfile\n"
                           "src, dst = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2], 'w', "
                           "zipfile.ZIP_DEFLATED)\n"
                           "for item in src.infolist():\n"
                           "    data = src.read(item.filename)\n"
                           "    if item.filename == 'xl/worksheets/sheet1.xml':\n"
                           "        data = %1\n"
                           "    dst.writestr(item.filename, data)\n"
                           "dst.close()\n")
                .arg(QLatin1String(edit));
        const int status =
            QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, out});
        return status == 0 ? out : QString();
    };
    const QString gap = repacked(QStringLiteral("gap.xlsx"), "re.sub(rb'<row r=\"1000\".*?</row>', b'', data)");
    QVERIFY(!gap.isEmpty());
    QCOMPARE(checkXlsxPackage(gap, counts),
             QStringLiteral("xl/worksheets/sheet1.xml in the package: 2000 rows were written, 1999 arrived"));
    const QString cut = repacked(QStringLiteral("cut.xlsx"), "data[:-1]");
    QVERIFY(checkXlsxPackage(cut, counts).endsWith(QStringLiteral("2000 arrived, cut off")));

    // The zip itself: its end gone, a byte of compressed data changed.
    QByteArray bytes = readAll(path);
    writeAll(dir.filePath(QStringLiteral("short.xlsx")), bytes.left(bytes.size() - 10));
    QCOMPARE(checkXlsxPackage(dir.filePath(QStringLiteral("short.xlsx")), counts),
             QStringLiteral("the zip directory is missing"));
    const qsizetype sheetData = bytes.indexOf("xl/worksheets/sheet1.xml") + 200;
    bytes[sheetData] = char(bytes[sheetData] ^ 0x55);
    writeAll(dir.filePath(QStringLiteral("flipped.xlsx")), bytes);
    const QString flipped = checkXlsxPackage(dir.filePath(QStringLiteral("flipped.xlsx")), counts);
    QVERIFY2(flipped.startsWith(QStringLiteral("xl/worksheets/sheet1.xml in the package: its ")), qPrintable(flipped));
    QVERIFY(checkXlsxPackage(dir.filePath(QStringLiteral("missing.xlsx")), counts)
                .contains(QStringLiteral("No such file")));
}

// A stored part (no compression) with one data byte changed and its length kept: nothing but
// its CRC tells.
void TestSheetWorkbook::changedStoredPartIsFound()
{
    QTemporaryDir dir;
    const QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
    QByteArray zip = zipOf({{"xl/worksheets/sheet1.xml", sheet, true}});
    const QString path = dir.filePath(QStringLiteral("stored.xlsx"));
    writeAll(path, zip);
    QCOMPARE(checkXlsxPackage(path, {{1}}), QString());
    zip.replace("<v>1</v>", "<v>7</v>");
    writeAll(path, zip);
    QCOMPARE(checkXlsxPackage(path, {{1}}),
             QStringLiteral("xl/worksheets/sheet1.xml in the package: its size or CRC does not match"));
}

void TestSheetWorkbook::rowStartAtPieceEnd_data()
{
    QTest::addColumn<int>("before"); // bytes of "<row " before the end of the first piece
    QTest::newRow("ends with the piece") << 5;
    QTest::newRow("cut after four bytes") << 4;
    QTest::newRow("cut after one byte") << 1;
    QTest::newRow("starts the next piece") << 0;
}

// The check reads a sheet part in pieces: a row start that a piece's end cuts, or that ends
// exactly with a piece, is counted once, so the book saves and reads back whole.
void TestSheetWorkbook::rowStartAtPieceEnd()
{
    QFETCH(int, before);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    // The first row's last text moves the second row's start.
    QString failure;
    const auto saveWith = [&](int length) -> qsizetype {
        SheetWorkbook book;
        SheetWorkbook::Sheet &sheet = book.sheet(1);
        sheet.setString(1, 1, QString(30000, u'x'), SheetWorkbook::NumberFormat::Text);
        sheet.setString(1, 2, QString(30000, u'x'), SheetWorkbook::NumberFormat::Text);
        sheet.setString(1, 3, QString(length, u'x'), SheetWorkbook::NumberFormat::Text);
        sheet.setNumber(2, 1, 2);
        sheet.setNumber(3, 1, 3);
        try {
            book.saveXlsx(path);
        } catch (const SheetSaveError &e) {
            failure = e.message();
            return -1;
        }
        return zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml")).indexOf("<row r=\"2\"");
    };
    const qsizetype probe = saveWith(1000);
    const qsizetype wanted = qsizetype(kXlsxCheckPiece) - before;
    const qsizetype at = saveWith(int(1000 + wanted - probe));
    QCOMPARE(failure, QString());
    QCOMPARE(at, wanted);
    const XlsxSheet read = readXlsx(path).sheets.value(0);
    QCOMPARE(read.lastRow(), 3);
    QCOMPARE(read.cell("A3"), QStringLiteral("n:3|General"));
}

// A deflated part whose last block uses fixed codes can end with a match that fills one of the
// check's pieces exactly while inflate has taken all the input and holds the rest: a sound part,
// not one whose data ends early.
void TestSheetWorkbook::fixedCodesEndingAtPieceEnd()
{
    // A few symbols, half of them with 9-bit fixed codes, so that the stream's bit offsets move
    // with its length; the last 300 bytes repeat earlier ones, one match over the piece's end.
    const auto dataOf = [](qsizetype size) {
        QByteArray data(size, '\0');
        quint32 seed = 12345;
        for (qsizetype i = 0; i < size - 300; ++i) {
            seed = seed * 1103515245u + 12345u;
            data[i] = "ab\xC0\xC1"[(seed >> 16) & 3];
        }
        std::copy(data.begin() + size - 1000, data.begin() + size - 700, data.begin() + size - 300);
        return data;
    };
    QByteArray data;
    for (qsizetype size = qsizetype(kXlsxCheckPiece) + 1; size < qsizetype(kXlsxCheckPiece) + 300; ++size) {
        if (endsInsideInflate(deflated(dataOf(size), Z_FIXED))) {
            data = dataOf(size);
            break;
        }
    }
    QVERIFY2(!data.isEmpty(), "no stream ends inside inflate at a piece's end");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixed.xlsx"));
    writeAll(path, zipOf({{"xl/media/data.bin", data, false, Z_FIXED}}));
    QCOMPARE(checkXlsxPackage(path, {}), QString());
}

// The package file cannot be made (a folder has its name): the rows files, which libxlsxwriter
// would leave open then, are closed.
void TestSheetWorkbook::unmadePackageLeavesNoFileOpen()
{
    QTemporaryDir dir;
    SheetWorkbook book;
    book.addSheet();
    book.sheet(1).setNumber(1, 1, 1);
    book.sheet(2).setNumber(1, 1, 2);
    const QString path = dir.filePath(QStringLiteral("folder.xlsx"));
    QVERIFY(QDir().mkdir(path));
    const QStringList before = openFiles();
    try {
        book.saveXlsx(path);
        QFAIL("a folder was written as a workbook");
    } catch (const SheetSaveError &e) {
        QCOMPARE(e.reason(), QStringLiteral("Is a directory"));
    }
    QCOMPARE(openFiles(), before);
}

// Closing can fail part-way: sheets of text that hardly compresses make a zip larger than the
// room reserved for it, and a file size limit stops it there (in a child). No file of the save
// stays open.
void TestSheetWorkbook::failedCloseLeavesNoFileOpen()
{
    static const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QTemporaryDir dir;
    SheetWorkbook book;
    quint32 seed = 7;
    for (int s = 1; s <= 8; ++s) {
        if (s > 1)
            book.addSheet();
        for (int row = 1; row <= 300; ++row) {
            QString text(200, u' ');
            for (QChar &ch : text) {
                seed = seed * 1103515245u + 12345u;
                ch = QLatin1Char(kSymbols[(seed >> 16) % 62]);
            }
            book.sheet(s).setString(row, 1, text, SheetWorkbook::NumberFormat::Text);
        }
    }
    const QString whole = dir.filePath(QStringLiteral("whole.xlsx"));
    book.saveXlsx(whole);
    const qint64 zipSize = QFileInfo(whole).size();

    const QString answer = inLimitedChild(rlim_t(zipSize - 1000), [&] {
        const QStringList before = openFiles();
        QString reason;
        try {
            book.saveXlsx(dir.filePath(QStringLiteral("cut.xlsx")));
        } catch (const SheetSaveError &e) {
            reason = e.reason();
        }
        return reason + (openFiles() == before ? QStringLiteral("|nothing left open") : QString());
    });
    // The close's own failure: the library's text before the cause.
    QVERIFY2(answer.contains(QStringLiteral(": File too large|")), qPrintable(answer));
    QVERIFY2(answer.endsWith(QStringLiteral("|nothing left open")), qPrintable(answer));
}

QTEST_GUILESS_MAIN(TestSheetWorkbook)
#include "tst_sheetworkbook.moc"
