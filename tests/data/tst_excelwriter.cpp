#include "data/uCommExcelWriter.h"
#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XlsxCells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The spreadsheet writer on small memory tables and grids (offscreen), every file read back
// cell by cell. Shown books go to a private folder under a temporary TMPDIR.

namespace {

// A source of rows with fixed texts; NextRow answers false once `stopAfter` rows were written.
class TableData : public IExcelWriterData
{
public:
    struct Column
    {
        QString title;
        FieldType type = ftString;
        TCommExcelCellOptSet opts;
    };
    QString sheetName;
    int topMargin = 0;
    QList<Column> columns;
    QList<QStringList> rows;
    int stopAfter = -1;
    int nextRowCalls = 0;

    QString GetSheetName(int) override { return sheetName; }
    int GetTopMargin(int) override { return topMargin; }
    int GetColCount(int) override { return int(columns.size()); }
    int GetRowCount(int) override { return int(rows.size()); }
    QString GetColTitle(int, int col) override { return columns[col].title; }
    FieldType GetColFieldType(int, int col) override { return columns[col].type; }
    TCommExcelCellOptSet GetColCellOpts(int, int col) override { return columns[col].opts; }
    QString GetCellText(int, int row, int col) override { return rows[row][col]; }
    bool NextRow() override { return ++nextRowCalls != stopAfter; }
};

// A stock-like table: CODE and NAME texts, QTY currency shown as "#,###.####", and a grid on it.
struct Table
{
    MemTable table;
    std::unique_ptr<DbGrid> grid;

    Table()
    {
        table.addField(QStringLiteral("CODE"), ftWideString, 20);
        table.addField(QStringLiteral("NAME"), ftWideString, 100);
        table.addField(QStringLiteral("QTY"), ftCurrency);
        table.createDataSet();
        table.fieldByName(QStringLiteral("QTY"))->setDisplayFormat(QStringLiteral("#,###.####"));
    }
    void add(const QVariantList &values)
    {
        table.append();
        for (int i = 0; i < values.size(); ++i)
            table.field(i)->setValue(values[i]);
        table.post();
    }
    DbGrid *makeGrid()
    {
        grid = std::make_unique<DbGrid>();
        grid->setDataSet(&table);
        grid->addColumn(QStringLiteral("CODE"), QStringLiteral("Code"));
        grid->addColumn(QStringLiteral("NAME"), QStringLiteral("GoodsName"));
        grid->addColumn(QStringLiteral("QTY"), QStringLiteral("Quantity"));
        return grid.get();
    }
};

XlsxBook read(const QString &path)
{
    const XlsxBook book = readXlsx(path);
    if (!book.error.isEmpty())
        qWarning("%s", qPrintable(book.error));
    return book;
}

// The permission bits of a file (-1 when it cannot be read).
int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs f and answers the message of the Exception it raised ("<no error>" when none).
QString raised(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A number cell as the reader describes it.
QString numberCell(double value)
{
    return QStringLiteral("n:%1|General").arg(QString::number(value, 'g', 17));
}

// The uncompressed size of one part of a zip, from unzip's listing (-1 when absent).
qint64 partSize(const QString &zip, const QString &part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
    unzip.waitForFinished();
    for (const QString &line : QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() == 4 && fields[3] == part)
            return fields[0].toLongLong();
    }
    return -1;
}

} // namespace

class TestExcelWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titlesAndRowsWithAndWithoutGrid();
    void topMarginAndSheetNumbers();
    void sheetNames_data();
    void sheetNames();
    void columnsLeftOut();
    void userTitlesAndCellOptionFunction();
    void cellRule();
    void numbersReadBackUnderAnyDisplay();
    void suppressZero_data();
    void suppressZero();
    void wholeNumbersMatchTheirText_data();
    void wholeNumbersMatchTheirText();
    void stringGridWritesEveryCell();
    void writerDataStopsOnNextRow();
    void cellOptionArrays();
    void outsideTheSheet();
    void savePaths();
    void noBookWritesNothing();
    void failingFillStillClosesAndRestores();
    void failedOpenRaisesAndDestructorLogs();
    void privateFolderRefusesOthers();
    void exponentsAreNumbers();
    void cutShortWritesFail_data();
    void cutShortWritesFail();
    void fullFilesystem();
    void unusableTempFolder_data();
    void unusableTempFolder();
    void destructorSurvivesUnwritableLog();

private:
    // A stock-like table of `rows` rows.
    static void fill(Table &t, int rows);
    QString saved(const QString &name) const { return out_->filePath(name); }
    QString savedBook(const std::function<int(TCommExcelWriter &)> &fill, int *count = nullptr);

    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<QTemporaryDir> out_;
    std::unique_ptr<TestEnvironment> env_;
    QByteArray oldTmp_;
};

void TestExcelWriter::init()
{
    oldTmp_ = qgetenv("TMPDIR");
    tmp_ = std::make_unique<QTemporaryDir>();
    out_ = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
    env_ = std::make_unique<TestEnvironment>();
}

void TestExcelWriter::cleanup()
{
    env_.reset();
    if (oldTmp_.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp_);
    out_.reset();
    tmp_.reset();
}

// Fills a writer that saves to a new file and closes it; the file's path.
QString TestExcelWriter::savedBook(const std::function<int(TCommExcelWriter &)> &fill, int *count)
{
    static int n = 0;
    const QString path = saved(QStringLiteral("book%1.xlsx").arg(++n));
    TCommExcelWriter writer(path, excelfileAny, false, true);
    const int written = fill(writer);
    if (count)
        *count = written;
    writer.CloseBook();
    return path;
}

void TestExcelWriter::titlesAndRowsWithAndWithoutGrid()
{
    Table t;
    t.add({"000123", "재고 상품", 1250.0});
    t.add({"B", QVariant(), QVariant()});
    for (const bool withGrid : {false, true}) {
        DbGrid *grid = withGrid ? t.makeGrid() : nullptr;
        const QString path = saved(withGrid ? "grid.xlsx" : "fields.xlsx");
        QCOMPARE(TCommExcelWriter::QueryToFile(nullptr, grid, &t.table, path, excelfileAny, 1, QString(), false, 0), 2);
        const XlsxBook book = read(path);
        QCOMPARE(book.sheets.size(), 1);
        const XlsxSheet &s = book.sheets[0];
        QCOMPARE(s.row(1, 4),
                 withGrid ? (QStringList{"s:Code|@", "s:GoodsName|@", "s:Quantity|@", ""})
                          : (QStringList{"s:CODE|@", "s:NAME|@", "s:QTY|@", ""}));
        QCOMPARE(s.row(2, 3), (QStringList{"s:000123|@", "s:재고 상품|@", "n:1250|General"}));
        // An empty text is a formatted blank; an empty number no cell at all.
        QCOMPARE(s.row(3, 3), (QStringList{"s:B|@", "n:|@", ""}));
        QCOMPARE(s.lastRow(), 3);
    }
    QVERIFY(env_->opener().opened.isEmpty());

    // An empty table gives the title row only, and 0.
    t.table.emptyDataSet();
    const QString path = saved(QStringLiteral("empty.xlsx"));
    QCOMPARE(TCommExcelWriter::QueryToFile(nullptr, t.grid.get(), &t.table, path, excelfileAny, 1, QString(), false, 0),
             0);
    const XlsxSheet s = read(path).sheets.value(0);
    QCOMPARE(s.cells.size(), 3);
    QCOMPARE(s.lastRow(), 1);
}

void TestExcelWriter::topMarginAndSheetNumbers()
{
    Table t;
    t.add({"A", "a", 1.0});
    TCommStringPairArray noTitles;
    const QString path = savedBook([&](TCommExcelWriter &w) {
        // Sheet 0 is sheet 1; titles at row 3, data from row 4.
        w.QueryToSheet(nullptr, nullptr, &t.table, 0, QString(), 2);
        w.QueryToSheet(nullptr, nullptr, &t.table, noTitles, 2, QStringLiteral("second"), 0);
        w.QueryToSheet(nullptr, nullptr, &t.table, 3, QStringLiteral("third"), 0);
        // Sheet 7 of 3 adds exactly one, the fourth, with the next free default name.
        return w.QueryToSheet(nullptr, nullptr, &t.table, 7, QString(), 0);
    });
    const XlsxBook book = read(path);
    QStringList names;
    for (const XlsxSheet &s : book.sheets)
        names << s.name;
    QCOMPARE(names, (QStringList{"Sheet1", "second", "third", "Sheet4"}));
    const XlsxSheet &first = book.sheets[0];
    QCOMPARE(first.row(3, 3), (QStringList{"s:CODE|@", "s:NAME|@", "s:QTY|@"}));
    QCOMPARE(first.row(4, 3), (QStringList{"s:A|@", "s:a|@", "n:1|General"}));
    QCOMPARE(first.cells.size(), 6); // rows 1-2 empty
    QCOMPARE(book.sheets[3].cell("A2"), QStringLiteral("s:A|@"));
}

void TestExcelWriter::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // "" when the selection fails
    QTest::newRow("cleaned") << "a:b/c[d]?"
                             << "a=b,c(d)_";
    QTest::newRow("backslash and star") << "x\\y*z"
                                        << "x,y_z";
    QTest::newRow("40 characters cut to 30")
        << QStringLiteral("0123456789").repeated(4) << QStringLiteral("0123456789").repeated(3);
    QTest::newRow("leading quote") << "'x"
                                   << "";
    QTest::newRow("duplicate in other case") << "FIRST"
                                             << "";
    // The cut must not split a surrogate pair: the emoji goes as a whole.
    QTest::newRow("emoji at the cut") << QString(29, u'x') + QStringLiteral("\U0001F600yz") << QString(29, u'x');
}

void TestExcelWriter::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    Table t;
    t.add({"A", "a", 1.0});
    int count = -1;
    const QString path = savedBook(
        [&](TCommExcelWriter &w) {
            w.QueryToSheet(nullptr, nullptr, &t.table, 1, QStringLiteral("First"), 0);
            return w.QueryToSheet(nullptr, nullptr, &t.table, 2, name, 0);
        },
        &count);
    const XlsxBook book = read(path);
    QCOMPARE(book.sheets.size(), 2); // a sheet added before a refused name stays
    QCOMPARE(count, written.isEmpty() ? 0 : 1);
    QCOMPARE(book.sheets[1].name, written.isEmpty() ? QStringLiteral("Sheet2") : written);
    QCOMPARE(book.sheets[1].cells.isEmpty(), written.isEmpty());
}

void TestExcelWriter::columnsLeftOut()
{
    MemTable table;
    for (const char *f : {"CODE", "HIDDEN", "EXCEPTED", "INVISIBLE", "NOTITLE", "QTY"})
        table.addField(QLatin1String(f), ftString, 10);
    table.createDataSet();
    table.fieldByName(QStringLiteral("INVISIBLE"))->setVisible(false);
    table.append();
    for (int i = 0; i < table.fieldCount(); ++i)
        table.field(i)->setAsString(table.field(i)->fieldName().toLower());
    table.post();
    DbGrid grid;
    grid.setDataSet(&table);
    grid.addColumn(QStringLiteral("code"), QStringLiteral("Code")); // fields match folding A-Z
    grid.addColumn(QStringLiteral("HIDDEN"), QStringLiteral("Hidden"));
    grid.setColumnVisible(1, false);
    grid.addColumn(QStringLiteral("EXCEPTED"), QStringLiteral("Excepted"));
    grid.addColumn(QStringLiteral("NOFIELD"), QStringLiteral("No field"));
    grid.addColumn(QStringLiteral("INVISIBLE"), QStringLiteral("Invisible"));
    grid.addColumn(QStringLiteral("NOTITLE"), QString());
    grid.addColumn(QStringLiteral("QTY"), QStringLiteral("Qty"));

    TCommStringArray except{QStringLiteral("excepted")};
    const QString path = saved(QStringLiteral("columns.xlsx"));
    QCOMPARE(
        TCommExcelWriter::QueryToFileExcept(nullptr, &grid, &table, except, path, excelfileAny, 1, QString(), false, 0),
        1);
    const XlsxSheet s = read(path).sheets.value(0);
    QCOMPARE(s.row(1, 3), (QStringList{"s:Code|@", "s:Qty|@", ""}));
    QCOMPARE(s.row(2, 3), (QStringList{"s:code|@", "s:qty|@", ""}));

    // Without a grid every field but the excepted one, the invisible field included.
    const QString fields = saved(QStringLiteral("fields.xlsx"));
    TCommExcelWriter::QueryToFileExcept(nullptr, nullptr, &table, except, fields, excelfileAny, 1, QString(), false, 0);
    QCOMPARE(read(fields).sheets.value(0).row(1, 6),
             (QStringList{"s:CODE|@", "s:HIDDEN|@", "s:INVISIBLE|@", "s:NOTITLE|@", "s:QTY|@", ""}));
}

void TestExcelWriter::userTitlesAndCellOptionFunction()
{
    Table t;
    t.makeGrid();
    t.table.fieldByName(QStringLiteral("QTY"))->setDisplayFormat(QStringLiteral("#,##0")); // 0 shows as "0"
    for (double q : {0.0, 5.0, 0.0, 0.0})
        t.add({"C", "n", q});
    TCommStringArray except;
    // "name" has a title; an empty user title falls back to the column's caption.
    TCommStringPairArray titles{{QStringLiteral("name"), QStringLiteral("상품명")}, {QStringLiteral("QTY"), QString()}};
    RCommExcelCellOptArray opts;
    TCommExcelWriter::AddCellOptArray(opts, QStringLiteral("qty"), {excelloptSuppressZero});
    // The function decides per cell: zeros suppressed on records 1 and 2 only, though the
    // column's own options would suppress every one.
    QStringList calls;
    const TUserXecelCellOptFunc perCell = [&](DataSet &ds, const QString &field) {
        calls << QStringLiteral("%1:%2").arg(ds.recNo()).arg(field);
        return ds.recNo() <= 2 ? TCommExcelCellOptSet{excelloptSuppressZero} : TCommExcelCellOptSet{};
    };
    const QString path = saved(QStringLiteral("titles.xlsx"));
    TCommExcelWriter::QueryToFileExcept(nullptr, t.grid.get(), &t.table, except, titles, opts, path, excelfileAny, 1,
                                        QString(), false, 0, perCell);
    const XlsxSheet s = read(path).sheets.value(0);
    QCOMPARE(s.row(1, 3), (QStringList{"s:Code|@", "s:상품명|@", "s:Quantity|@"}));
    QStringList quantities;
    for (int row = 2; row <= 5; ++row)
        quantities << s.cell(QStringLiteral("C%1").arg(row));
    QCOMPARE(quantities, (QStringList{"", "n:5|General", "n:0|General", "n:0|General"}));
    QCOMPARE(calls.size(), 12);
    QCOMPARE(calls.mid(0, 3), (QStringList{"1:CODE", "1:NAME", "1:QTY"}));
}

void TestExcelWriter::cellRule()
{
    MemTable table;
    const QList<QPair<const char *, FieldType>> fields = {
        {"TEXT", ftString}, {"INT", ftInteger},     {"FLOAT", ftFloat},  {"DATE", ftDate},
        {"TIME", ftTime},   {"STAMP", ftTimeStamp}, {"FLAG", ftBoolean}, {"BCD", ftBCD},
        {"BLOB", ftBlob},   {"FIXED", ftFixedChar}, {"BYTE", ftByte}};
    for (const auto &f : fields)
        table.addField(QLatin1String(f.first), f.second, 20);
    table.createDataSet();
    const auto add = [&](const QVariantList &values) {
        table.append();
        for (int i = 0; i < values.size(); ++i)
            table.field(i)->setValue(values[i]);
        table.post();
    };
    add({"=1+2", -3, 2.5, QDate(2024, 1, 5), QTime(12, 0), QDateTime(QDate(2024, 1, 5), QTime(18, 0)), true, 1234.5,
         QByteArray("123"), "'007", 7});
    add({"=SUM(A1)", QVariant(), -0.25, QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant(), "", 0});
    const QString path = saved(QStringLiteral("kinds.xlsx"));
    QCOMPARE(TCommExcelWriter::QueryToFile(nullptr, nullptr, &table, path, excelfileAny, 1, QString(), false, 0), 2);
    const XlsxSheet s = read(path).sheets.value(0);
    // Text stays text (never a formula, never a quote prefix); numbers are numbers; dates,
    // times and Booleans keep their kind; BCD reads as a number; anything else is a string.
    QCOMPARE(s.row(2, 11),
             (QStringList{"s:=1+2|@", "n:-3|General", "n:2.5|General", "d:2024-01-05T00:00:00|yyyy-mm-dd",
                          "d:12:00:00|hh:mm:ss", "d:2024-01-05T18:00:00|yyyy-mm-dd hh:mm:ss", "b:true|General",
                          "n:1234.5|General", "s:123|General", "s:'007|@", "n:7|General"}));
    QCOMPARE(s.row(3, 11),
             (QStringList{"s:=SUM(A1)|@", "", "n:-0.25|General", "", "", "", "b:false|General", "", "", "n:|@",
                          "n:0|General"}));

    // The writer-data source has texts only: a text that is no number stays a string; dates
    // stay the text they are.
    TableData data;
    data.columns = {{"Qty", ftCurrency, {}}, {"Date", ftDate, {}}, {"Bcd", ftFMTBcd, {}}, {"Flag", ftBoolean, {}}};
    data.rows = {{"abc", "2024-01-05", "1,234.5", "True"}, {"-1,234", "", "x", ""}};
    const QString dataPath = saved(QStringLiteral("data.xlsx"));
    TCommExcelWriter::ExcelDataToFile(nullptr, &data, dataPath, excelfileAny, 1, false);
    const XlsxSheet d = read(dataPath).sheets.value(0);
    QCOMPARE(d.row(2, 4), (QStringList{"s:abc|General", "s:2024-01-05|General", "n:1234.5|General", "s:True|General"}));
    QCOMPARE(d.row(3, 4), (QStringList{"n:-1234|General", "", "s:x|General", ""}));
}

void TestExcelWriter::numbersReadBackUnderAnyDisplay()
{
    // A locale that shows "1.234,5" does not change what the cells read back as.
    FormatSettings &settings = formatSettings();
    const FormatSettings previous = settings;
    settings.displayDecimalSeparator = QStringLiteral(",");
    settings.displayThousandSeparator = QStringLiteral(".");
    Table t;
    t.add({"A", "a", 1234.5});
    t.add({"B", "b", -1234.0});
    const QString path = saved(QStringLiteral("display.xlsx"));
    TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, path, excelfileAny, 1, QString(), false, 0);
    settings = previous;
    const XlsxSheet s = read(path).sheets.value(0);
    QCOMPARE(s.cell("C2"), QStringLiteral("n:1234.5|General"));
    QCOMPARE(s.cell("C3"), QStringLiteral("n:-1234|General"));
}

void TestExcelWriter::suppressZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("0") << "0"
                       << "";
    QTest::newRow("0.00") << "0.00"
                          << "";
    QTest::newRow("-0") << "-0"
                        << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("1,000 reads as 1000") << "1,000"
                                         << "n:1000|General";
    QTest::newRow("0.5") << "0.5"
                         << "n:0.5|General";
    // Read tolerantly: "n/a" keeps no digit and counts as 0.
    QTest::newRow("no digits") << "n/a"
                               << "";
}

void TestExcelWriter::suppressZero()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    TableData data;
    data.columns = {{"Qty", ftInteger, {excelloptSuppressZero}}};
    data.rows = {{text}};
    const QString path = saved(QStringLiteral("zero.xlsx"));
    // A suppressed cell is left untouched: a value already there stays.
    TCommExcelWriter writer(path, excelfileAny, false, true);
    TableData earlier;
    earlier.columns = {{"Old", ftString, {}}};
    earlier.rows = {{"kept"}};
    writer.ExcelDataToSheet(nullptr, &earlier, 1, nullptr);
    QCOMPARE(writer.ExcelDataToSheet(nullptr, &data, 1, nullptr), 1);
    writer.CloseBook();
    const XlsxSheet s = read(path).sheets.value(0);
    QCOMPARE(s.cell("A2"), cell.isEmpty() ? QStringLiteral("s:kept|@") : cell);
}

void TestExcelWriter::wholeNumbersMatchTheirText_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<FieldType>("type");
    for (const char *pattern : {"", "#,###.####", "#,##0", "0.00", "#", "000", "#,##0.00;(#,##0.00)", "0.0E+00"})
        QTest::newRow(pattern) << QString::fromLatin1(pattern) << ftCurrency;
    QTest::newRow("integer plain") << QString() << ftInteger;
    QTest::newRow("largeint grouped") << QStringLiteral("#,###") << ftLargeint;
}

// Whole values skip formatting and re-reading their text: the cells must be exactly those the
// text gives (the writer-data source always goes through the text).
void TestExcelWriter::wholeNumbersMatchTheirText()
{
    QFETCH(QString, pattern);
    QFETCH(FieldType, type);
    QList<double> values = {0, -0.0, 1, -1, 1250, -1234567};
    if (type != ftInteger)
        values << 999999999999999.0 << 1e15 << 1e16;
    if (type == ftCurrency)
        values << 2.5 << -0.5 << 1e-5 << 123.45 << 1e300 << 0.00004;
    MemTable table;
    table.addField(QStringLiteral("V"), type);
    table.createDataSet();
    table.field(0)->setDisplayFormat(pattern);
    TableData data;
    data.columns = {{"V", type, {}}, {"Z", type, {excelloptSuppressZero}}};
    for (double v : values) {
        table.append();
        table.field(0)->setAsFloat(v);
        table.post();
        data.rows.append({table.field(0)->text(), table.field(0)->text()});
    }
    table.append();
    table.post(); // null
    data.rows.append({QString(), QString()});

    RCommExcelCellOptArray suppress;
    TCommExcelWriter::AddCellOptArray(suppress, QStringLiteral("V"), {excelloptSuppressZero});
    TCommStringArray except;
    TCommStringPairArray titles;
    const QString path = savedBook([&](TCommExcelWriter &w) {
        w.QueryToSheet(nullptr, nullptr, &table, 1, QString(), 0);
        w.QueryToSheetExcept(nullptr, nullptr, &table, except, titles, suppress, 2, QString(), 0, nullptr);
        return w.ExcelDataToSheet(nullptr, &data, 3, nullptr);
    });
    const XlsxBook book = read(path);
    QCOMPARE(book.sheets.size(), 3);
    for (int row = 2; row <= int(data.rows.size()) + 1; ++row) {
        const QString what = QStringLiteral("row %1, text '%2'").arg(row).arg(data.rows[row - 2][0]);
        QVERIFY2(book.sheets[0].cell(QStringLiteral("A%1").arg(row))
                     == book.sheets[2].cell(QStringLiteral("A%1").arg(row)),
                 qPrintable(what));
        QVERIFY2(book.sheets[1].cell(QStringLiteral("A%1").arg(row))
                     == book.sheets[2].cell(QStringLiteral("B%1").arg(row)),
                 qPrintable(what + " suppressed"));
    }
}

void TestExcelWriter::stringGridWritesEveryCell()
{
    StringGrid grid;
    grid.setRowCount(5);
    grid.setColumnCount(3);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c)
            grid.setCell(c, r, QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(r));
    }
    grid.setCell(1, 2, QStringLiteral("007"));
    grid.setCell(2, 3, QString());
    const QString path = saved(QStringLiteral("grid.xlsx"));
    // The apostrophe option changes nothing: the cells are text already.
    QCOMPARE(TCommExcelWriter::StringGridToFile(nullptr, &grid, path, excelfileAny, 1, QStringLiteral("격자"), false, 1,
                                                true),
             5);
    const XlsxSheet s = read(path).sheets.value(0);
    QCOMPARE(s.name, QStringLiteral("격자"));
    QCOMPARE(s.cells.size(), 15); // fixed cells included, no title row of its own
    QCOMPARE(s.row(1, 3), (QStringList{"", "", ""}));
    QCOMPARE(s.row(2, 3), (QStringList{"s:a0|@", "s:b0|@", "s:c0|@"}));
    QCOMPARE(s.row(4, 3), (QStringList{"s:a2|@", "s:007|@", "s:c2|@"}));
    QCOMPARE(s.row(5, 3), (QStringList{"s:a3|@", "s:b3|@", "n:|@"}));
    QCOMPARE(s.lastRow(), 6);

    // No grid, or no book: 0.
    TCommExcelWriter writer(QString(), excelfileAny, false, false);
    QCOMPARE(writer.StringGridToSheet(nullptr, &grid, 1, QString(), 0, false), 0);
    QCOMPARE(
        TCommExcelWriter::StringGridToFile(nullptr, nullptr, QString(), excelfileAny, 1, QString(), false, 0, false),
        0);
}

void TestExcelWriter::writerDataStopsOnNextRow()
{
    TableData data;
    data.sheetName = QStringLiteral("지점");
    data.topMargin = 1;
    data.columns = {{"Code", ftString, {}}, {QString(), ftInteger, {}}}; // no column is skipped
    for (int r = 1; r <= 5; ++r)
        data.rows.append({QStringLiteral("c%1").arg(r), QString::number(r)});
    data.stopAfter = 2;
    const QString path = saved(QStringLiteral("data.xlsx"));
    QCOMPARE(TCommExcelWriter::ExcelDataToFile(nullptr, &data, path, excelfileAny, 1, false), 2);
    QCOMPARE(data.nextRowCalls, 2);
    const XlsxSheet s = read(path).sheets.value(0);
    QCOMPARE(s.name, QStringLiteral("지점"));
    QCOMPARE(s.row(2, 2), (QStringList{"s:Code|@", "n:|@"}));
    QCOMPARE(s.row(4, 2), (QStringList{"s:c2|@", "n:2|General"}));
    QCOMPARE(s.lastRow(), 4);

    // No source: nothing, and a book with nothing in it.
    QCOMPARE(TCommExcelWriter::ExcelDataToFile(nullptr, nullptr, saved("none.xlsx"), excelfileAny, 1, false), 0);
    QCOMPARE(read(saved("none.xlsx")).sheets.value(0).cells.size(), 0);
}

void TestExcelWriter::cellOptionArrays()
{
    RCommExcelCellOptArray opts;
    QVERIFY(TCommExcelWriter::AddUniqueCellOptArray(opts, QStringLiteral("CODE"), {excelloptUseStringApostrophe}));
    QVERIFY(!TCommExcelWriter::AddUniqueCellOptArray(opts, QStringLiteral("code"), {excelloptSuppressZero}));
    QCOMPARE(opts.size(), 1);
    QCOMPARE(opts[0].OptSet, TCommExcelCellOptSet{excelloptUseStringApostrophe});
    QCOMPARE(TCommExcelWriter::AddCellOptArray(opts, QStringLiteral("code"), {excelloptSuppressZero}), 1);
    QCOMPARE(TCommExcelWriter::FindCellOptArray(opts, QStringLiteral("Code")), 0);
    QCOMPARE(TCommExcelWriter::FindCellOptArray(opts, QString()), -1);
    QCOMPARE(TCommExcelWriter::AddCellOptArray(opts, QString(), {}), 2);
    QCOMPARE(TCommExcelWriter::FindCellOptArray(opts, QString()), 2); // two empty names match
    TCommExcelWriter::ClearCellOptArray(opts);
    QVERIFY(opts.isEmpty());
}

void TestExcelWriter::outsideTheSheet()
{
    Table t;
    t.add({"A", QString(40000, u'x'), 1.0});
    TableData wide;
    wide.columns.resize(16385);
    TCommExcelWriter writer(saved("outside.xlsx"), excelfileAny, false, true);
    QCOMPARE(raised([&] { writer.QueryToSheet(nullptr, nullptr, &t.table, 1, QString(), 0); }),
             QStringLiteral("TCommExcelWriter.SetCell: Text in cell (2, 2) is longer than 32767 characters."));
    QCOMPARE(raised([&] { writer.QueryToSheet(nullptr, nullptr, &t.table, 1, QString(), 1048575); }),
             QStringLiteral("TCommExcelWriter.SetCell: Cell (1048577, 1) is outside the sheet."));
    QCOMPARE(raised([&] { writer.QueryToSheet(nullptr, nullptr, &t.table, 1, QString(), -1); }),
             QStringLiteral("TCommExcelWriter.SetCell: Cell (0, 1) is outside the sheet."));
    QCOMPARE(raised([&] { writer.ExcelDataToSheet(nullptr, &wide, 1, nullptr); }),
             QStringLiteral("TCommExcelWriter.SetCell: Cell (1, 16385) is outside the sheet."));
    QCOMPARE(raised([&] { writer.QueryToSheet(nullptr, nullptr, &t.table, 1, QString(), INT_MAX); }),
             QStringLiteral("TCommExcelWriter.SetCell: Cell (2147483648, 1) is outside the sheet."));
}

void TestExcelWriter::savePaths()
{
    Table t;
    t.add({"A", "a", 1.0});
    // Replacing a file keeps its permissions and leaves nothing beside it.
    const QString path = saved(QStringLiteral("report"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QCOMPARE(TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, path, excelfileAny, 1, QString(), false, 0), 1);
    QCOMPARE(read(path).sheets.value(0).cell("A2"), QStringLiteral("s:A|@")); // the name is used as given
    QCOMPARE(modeOf(path), 0640);
    QCOMPARE(QDir(out_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report"});
    QVERIFY(env_->opener().opened.isEmpty());

    // The 97-2003 format is refused before anything is written.
    const QString xls = saved(QStringLiteral("old.xls"));
    QCOMPARE(raised([&] {
                 TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, xls, excelfile972003, 1, QString(), false,
                                               0);
             }),
             QStringLiteral("TCommExcelWriter.CloseBook: Excel 97-2003 format is not supported."));
    QVERIFY(!QFile::exists(xls));

    // A folder that does not exist: the library's reason, and nothing written.
    const QString missing = saved(QStringLiteral("missing/book.xlsx"));
    const QString failure = raised([&] {
        TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, missing, excelfileAny, 1, QString(), false, 0);
    });
    QVERIFY2(failure.startsWith(QStringLiteral("TCommExcelWriter.CloseBook: Cannot save %1: ").arg(missing)),
             qPrintable(failure));
    QVERIFY(failure.endsWith(u'.') && !failure.endsWith(QStringLiteral("..")));

    // A folder in the target's place, named with or without a final slash: refused before
    // anything is written, in the folder or beside it.
    const QString folder = saved(QStringLiteral("folder.xlsx"));
    QVERIFY(QDir().mkdir(folder));
    for (const QString &target : {folder, folder + u'/'}) {
        QCOMPARE(raised([&] {
                     TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, target, excelfileAny, 1, QString(),
                                                   false, 0);
                 }),
                 QStringLiteral("TCommExcelWriter.CloseBook: Cannot save %1: Is a directory.").arg(target));
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QDir().rmdir(folder));

    // No file name and not shown: the book is dropped, nothing is written or opened.
    QCOMPARE(TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, QString(), excelfileAny, 1, QString(), false, 0),
             1);
    QCOMPARE(QDir(out_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report"});
    QVERIFY(env_->opener().opened.isEmpty());
}

void TestExcelWriter::noBookWritesNothing()
{
    Table t;
    t.add({"A", "a", 1.0});
    TableData data;
    data.columns = {{"Code", ftString, {}}};
    data.rows = {{"x"}};
    const QString path = saved(QStringLiteral("never.xlsx"));
    {
        TCommExcelWriter writer(path, excelfileAny, false, false);
        QVERIFY(!writer.IsBookOpened());
        QCOMPARE(writer.QueryToSheet(nullptr, nullptr, &t.table, 1, QString(), 0), 0);
        QCOMPARE(writer.ExcelDataToSheet(nullptr, &data, 1, nullptr), 0);
        writer.CloseBook();
    }
    QVERIFY(!QFile::exists(path));
    // An inactive dataset, or none, writes nothing either.
    t.table.close();
    TCommExcelWriter writer(path, excelfileAny, false, true);
    QCOMPARE(writer.QueryToSheet(nullptr, nullptr, &t.table, 1, QString(), 0), 0);
    QCOMPARE(writer.QueryToSheet(nullptr, nullptr, nullptr, 1, QString(), 0), 0);
}

void TestExcelWriter::failingFillStillClosesAndRestores()
{
    Table t;
    t.makeGrid();
    for (int i = 1; i <= 5; ++i)
        t.add({QStringLiteral("C%1").arg(i), QStringLiteral("n%1").arg(i), double(i)});
    t.table.setRecNo(4);
    int resets = 0;
    QObject::connect(t.grid->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    TCommStringArray except;
    TCommStringPairArray titles;
    RCommExcelCellOptArray opts;
    const TUserXecelCellOptFunc failOnRow3 = [](DataSet &ds, const QString &) -> TCommExcelCellOptSet {
        if (ds.recNo() == 3)
            throw Exception(QStringLiteral("row 3 failed"));
        return {};
    };
    QCOMPARE(raised([&] {
                 TCommExcelWriter::QueryToFileExcept(nullptr, t.grid.get(), &t.table, except, titles, opts, QString(),
                                                     excelfileAny, 1, QString(), true, 0, failOnRow3);
             }),
             QStringLiteral("row 3 failed"));
    // The grid is back on its row, repaints again, and heard exactly one reset.
    QCOMPARE(t.table.recNo(), 4);
    QVERIFY(!t.table.controlsDisabled());
    QCOMPARE(resets, 1);
    // The book was still closed: shown with the rows written before the failure.
    QCOMPARE(env_->opener().opened.size(), 1);
    const XlsxSheet s = read(env_->opener().opened[0]).sheets.value(0);
    QCOMPARE(s.lastRow(), 3);
    QCOMPARE(s.cell("A3"), QStringLiteral("s:C2|@"));
}

void TestExcelWriter::failedOpenRaisesAndDestructorLogs()
{
    Table t;
    t.add({"A", "a", 1.0});
    env_->opener().answer = false;
    const QString failure = raised([&] {
        TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, QStringLiteral("Goods Stock List"), excelfileAny, 1,
                                      QString(), true, 0);
    });
    QCOMPARE(env_->opener().opened.size(), 1);
    const QString shown = env_->opener().opened[0];
    QCOMPARE(failure, QStringLiteral("TCommExcelWriter.CloseBook: Cannot open %1.").arg(shown));
    // The file stays, in the private folder, named without the caption.
    QCOMPARE(read(shown).sheets.value(0).cell("A2"), QStringLiteral("s:A|@"));
    const QFileInfo info(shown);
    QCOMPARE(info.absolutePath(), TCommExcelWriter::ShownBookFolder());
    QVERIFY(info.fileName().endsWith(QStringLiteral(".xlsx")) && !info.fileName().contains(QStringLiteral("Goods")));
    QCOMPARE(modeOf(shown), 0600);

    // A book still open when its writer goes is closed then; the failure is logged, not raised.
    {
        TCommExcelWriter writer(QString(), excelfileAny, true, true);
        writer.QueryToSheet(nullptr, nullptr, &t.table, 1, QString(), 0);
    }
    QCOMPARE(env_->opener().opened.size(), 2);
    const QStringList lines = env_->todayLogLines();
    QVERIFY(!lines.isEmpty());
    QVERIFY2(
        lines.last().endsWith(
            QStringLiteral("|ERROR|TCommExcelWriter.CloseBook: Cannot open %1.\r\n").arg(env_->opener().opened[1])),
        qPrintable(lines.last()));
    QCOMPARE(env_->dialogs().entries.size(), 0);
}

void TestExcelWriter::privateFolderRefusesOthers()
{
    const QString folder = TCommExcelWriter::ShownBookFolder();
    QCOMPARE(folder, tmp_->filePath(QStringLiteral("Kavro2012BranchViewer-%1").arg(::geteuid())));
    QCOMPARE(modeOf(folder), 0700);
    const QString refused = QStringLiteral("TCommExcelWriter.CloseBook: The folder %1 is not a private folder of this "
                                           "user.")
                                .arg(folder);
    // Open to others.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QCOMPARE(raised([] { TCommExcelWriter::ShownBookFolder(); }), refused);
    // A link to a private folder somewhere else.
    QVERIFY(QDir(folder).removeRecursively());
    const QString elsewhere = tmp_->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0700) == 0);
    QVERIFY(QFile::link(elsewhere, folder));
    QCOMPARE(raised([] { TCommExcelWriter::ShownBookFolder(); }), refused);
    // A plain file in its place.
    QVERIFY(QFile::remove(folder));
    QFile file(folder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(raised([] { TCommExcelWriter::ShownBookFolder(); }), refused);
    // Showing a book then fails before anything is written or opened.
    Table t;
    t.add({"A", "a", 1.0});
    QCOMPARE(raised([&] {
                 TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, QString(), excelfileAny, 1, QString(), true,
                                               0);
             }),
             refused);
    QVERIFY(env_->opener().opened.isEmpty());
}

void TestExcelWriter::fill(Table &t, int rows)
{
    for (int i = 1; i <= rows; ++i)
        t.add({QStringLiteral("G%1").arg(i, 8, 10, QChar(u'0')), QStringLiteral("재고 상품 %1").arg(i), i * 1.5});
}

void TestExcelWriter::exponentsAreNumbers()
{
    // Float fields show large and small values in exponent form, and the stock grid's pattern
    // does so from 1E18: a spreadsheet takes such texts as numbers.
    MemTable table;
    table.addField(QStringLiteral("F"), ftFloat);
    table.addField(QStringLiteral("G"), ftFloat);
    table.createDataSet();
    table.field(1)->setDisplayFormat(QStringLiteral("#,###.####"));
    const QList<double> values = {1e20, 1.5e-7, -2.5e30};
    for (double v : values) {
        table.append();
        table.field(0)->setAsFloat(v);
        table.field(1)->setAsFloat(v < 0 ? v : 1e18);
        table.post();
    }
    const QString path = saved(QStringLiteral("exponents.xlsx"));
    TCommExcelWriter::QueryToFile(nullptr, nullptr, &table, path, excelfileAny, 1, QString(), false, 0);
    const XlsxSheet s = read(path).sheets.value(0);
    QCOMPARE(s.row(2, 2), (QStringList{numberCell(1e20), numberCell(1e18)}));
    QCOMPARE(s.row(3, 2), (QStringList{numberCell(1.5e-7), numberCell(1e18)}));
    QCOMPARE(s.row(4, 2), (QStringList{numberCell(-2.5e30), numberCell(-2.5e30)}));

    // Texts from the writer-data source: an exponent after a number as the settings write it.
    TableData data;
    data.columns = {{"V", ftFloat, {}}};
    const QStringList texts = {"1E20", "1.5E-7", "-2.5e+03", "+1E2", "1,234.5E1", "1E400", "E5", "1E", "1e5x", "1E2.5"};
    for (const QString &text : texts)
        data.rows.append({text});
    const QString dataPath = saved(QStringLiteral("exponentTexts.xlsx"));
    TCommExcelWriter::ExcelDataToFile(nullptr, &data, dataPath, excelfileAny, 1, false);
    const XlsxSheet d = read(dataPath).sheets.value(0);
    QCOMPARE(d.row(2, 1).value(0), numberCell(1e20));
    QCOMPARE(d.cell("A3"), numberCell(1.5e-7));
    QCOMPARE(d.cell("A4"), numberCell(-2500));
    QCOMPARE(d.cell("A5"), numberCell(100));
    QCOMPARE(d.cell("A6"), numberCell(12345));
    for (int row = 7; row <= 11; ++row)
        QCOMPARE(d.cell(QStringLiteral("A%1").arg(row)), "s:" + texts[row - 2] + "|General");
}

void TestExcelWriter::cutShortWritesFail_data()
{
    // Where a file stops growing, as a fraction of the sheet's XML less some bytes; "footer"
    // and "last byte" let every row through and cut only the copy libxlsxwriter makes while
    // closing. "no limit" shows the checks let a whole book through.
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("less");
    QTest::addColumn<bool>("show");
    for (const bool show : {false, true}) {
        const char *mode = show ? "show" : "save";
        QTest::addRow("%s, first block", mode) << 0.0 << qint64(-4096) << show;
        QTest::addRow("%s, half", mode) << 0.5 << qint64(0) << show;
        QTest::addRow("%s, footer", mode) << 1.0 << qint64(20) << show;
        QTest::addRow("%s, last byte", mode) << 1.0 << qint64(1) << show;
    }
    QTest::newRow("save, no limit") << -1.0 << qint64(0) << false;
}

// A write cut short is never reported as written: the error names the cause and the file, an
// existing workbook stays as it was, no temporary file is left, nothing is opened. Five failed
// exports in a row leave the process's open files as they were.
void TestExcelWriter::cutShortWritesFail()
{
    QFETCH(double, fraction);
    QFETCH(qint64, less);
    QFETCH(bool, show);
    Table t;
    t.makeGrid();
    fill(t, 3000);
    static qint64 sheetSize = 0; // of the whole book, the same in every row
    if (sheetSize == 0) {
        const QString whole = tmp_->filePath(QStringLiteral("whole.xlsx"));
        TCommExcelWriter::QueryToFile(nullptr, t.grid.get(), &t.table, whole, excelfileAny, 1, QString(), false, 0);
        sheetSize = partSize(whole, QStringLiteral("xl/worksheets/sheet1.xml"));
    }
    QVERIFY(sheetSize > 100000);
    const rlim_t limit = fraction < 0 ? RLIM_INFINITY : rlim_t(qint64(double(sheetSize) * fraction) - less);

    const QString target = saved(QStringLiteral("report.xlsx"));
    const QByteArray old = "an existing workbook";
    writeBytes(target, old);
    const QString folder = TCommExcelWriter::ShownBookFolder();
    const QString answer = inLimitedChild(limit, [&] {
        const QStringList filesBefore = openFiles();
        QStringList errors;
        for (int i = 0; i < 5; ++i) {
            errors << raised([&] {
                TCommExcelWriter::QueryToFile(nullptr, t.grid.get(), &t.table, show ? QString() : target, excelfileAny,
                                              1, QString(), show, 0);
            });
        }
        errors.removeDuplicates();
        QStringList leftOpen = openFiles();
        for (const QString &file : filesBefore)
            leftOpen.removeOne(file);
        return errors.join(u'&')
            + QStringLiteral("|opened %1|left open: %2")
                  .arg(env_->opener().opened.size())
                  .arg(leftOpen.join(QStringLiteral(", ")));
    });
    if (limit == RLIM_INFINITY) {
        QCOMPARE(answer, QStringLiteral("<no error>|opened 0|left open: "));
        QCOMPARE(read(target).sheets.value(0).lastRow(), 3001);
        return;
    }
    const QString named = show ? folder + u'/' : target;
    QVERIFY2(answer.startsWith(QStringLiteral("TCommExcelWriter.CloseBook: Cannot save %1").arg(named)),
             qPrintable(answer));
    QVERIFY2(answer.contains(QStringLiteral(": File too large")), qPrintable(answer));
    QVERIFY2(answer.endsWith(QStringLiteral(".|opened 0|left open: ")), qPrintable(answer));
    QCOMPARE(readBytes(target), old);
    QCOMPARE(QDir(out_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.xlsx"});
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A real full filesystem: a small tmpfs that holds the rows once but not the copy made while
// closing. Mounting needs root (CI runs so). A failed export keeps nothing open there, so the
// tmpfs unmounts at the end.
void TestExcelWriter::fullFilesystem()
{
    Table t;
    t.makeGrid();
    fill(t, 3000);
    const QString whole = tmp_->filePath(QStringLiteral("whole.xlsx"));
    TCommExcelWriter::QueryToFile(nullptr, t.grid.get(), &t.table, whole, excelfileAny, 1, QString(), false, 0);
    const qint64 sheetSize = partSize(whole, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(sheetSize > 100000);

    ScopedTmpfs tmpfs(tmp_->filePath(QStringLiteral("small")), (sheetSize * 13 / 10) / 1024 + 4);
    if (!tmpfs.mounted())
        QSKIP("mounting a tmpfs is not permitted here (it needs root)");
    const QString target = tmpfs.path() + QStringLiteral("/report.xlsx");
    const QByteArray old = "an existing workbook";
    writeBytes(target, old);
    const QStringList filesBefore = openFiles();
    const QString failure = raised([&] {
        TCommExcelWriter::QueryToFile(nullptr, t.grid.get(), &t.table, target, excelfileAny, 1, QString(), false, 0);
    });
    QVERIFY2(failure.startsWith(QStringLiteral("TCommExcelWriter.CloseBook: Cannot save %1: ").arg(target)),
             qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("No space left on device")), qPrintable(failure));
    QCOMPARE(readBytes(target), old);
    QCOMPARE(QDir(tmpfs.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.xlsx"});

    // Shown books fail the same way when the temporary folder is full; nothing is opened.
    qputenv("TMPDIR", QFile::encodeName(tmpfs.path()));
    const QString shown = raised([&] {
        TCommExcelWriter::QueryToFile(nullptr, t.grid.get(), &t.table, QString(), excelfileAny, 1, QString(), true, 0);
    });
    QVERIFY2(shown.contains(QStringLiteral("No space left on device")), qPrintable(shown));
    QVERIFY(env_->opener().opened.isEmpty());
    QCOMPARE(QDir(TCommExcelWriter::ShownBookFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(openFiles(), filesBefore);
    QCOMPARE(tmpfs.unmount(), QString());
}

void TestExcelWriter::unusableTempFolder_data()
{
    QTest::addColumn<bool>("regularFile");
    QTest::newRow("missing folder") << false;
    QTest::newRow("regular file") << true;
}

// TMPDIR naming a missing folder or a regular file: the shown book goes to the private folder
// under /tmp, never under the root or beside the file.
void TestExcelWriter::unusableTempFolder()
{
    QFETCH(bool, regularFile);
    const QString named = tmp_->filePath(QStringLiteral("named"));
    if (regularFile)
        writeBytes(named, "not a folder");
    qputenv("TMPDIR", QFile::encodeName(named));
    QCOMPARE(TCommExcelWriter::TempFolder(), QStringLiteral("/tmp"));
    const QString folder = QStringLiteral("/tmp/Kavro2012BranchViewer-%1").arg(::geteuid());
    const bool existed = QFileInfo::exists(folder);
    const auto tidy = qScopeGuard([&] {
        if (!existed)
            QDir().rmdir(folder);
    });
    QCOMPARE(TCommExcelWriter::ShownBookFolder(), folder);
    Table t;
    t.add({"A", "a", 1.0});
    TCommExcelWriter::QueryToFile(nullptr, nullptr, &t.table, QString(), excelfileAny, 1, QString(), true, 0);
    QCOMPARE(env_->opener().opened.size(), 1);
    const QString shown = env_->opener().opened[0];
    QCOMPARE(QFileInfo(shown).absolutePath(), folder);
    QVERIFY(QFile::remove(shown));
}

// The destructor's last resort: the log cannot take the failure, so stderr gets it, and the
// writer still goes without raising.
void TestExcelWriter::destructorSurvivesUnwritableLog()
{
    Table t;
    t.add({"A", "a", 1.0});
    env_->opener().answer = false;
    // A folder where today's log file goes: no one can write it, root included.
    QVERIFY(QDir().mkpath(env_->todayLogPath()));
    const QString errors = tmp_->filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    const int savedStderr = ::dup(2);
    const int file = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(savedStderr >= 0 && file >= 0);
    ::dup2(file, 2);
    ::close(file);
    {
        TCommExcelWriter writer(QString(), excelfileAny, true, true);
        writer.QueryToSheet(nullptr, nullptr, &t.table, 1, QString(), 0);
    }
    std::fflush(stderr);
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    QCOMPARE(env_->opener().opened.size(), 1);
    const QString written = QString::fromLocal8Bit(readBytes(errors));
    QVERIFY2(
        written.contains(QStringLiteral("TCommExcelWriter.CloseBook: Cannot open %1.\n").arg(env_->opener().opened[0])),
        qPrintable(written));
}

QTEST_MAIN(TestExcelWriter)
#include "tst_excelwriter.moc"
