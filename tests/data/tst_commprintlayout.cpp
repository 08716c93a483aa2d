#include "data/uCommPrintLayout.h"
#include "data/uCommPrintPreview.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/PageStore.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

const QDateTime kPrintTime(QDate(2024, 3, 5), QTime(9, 7));

struct Column
{
    QString field;
    QString title;
};

// A stock table as the goods stock form shows it: a row per goods item with Korean and Latin
// names, a value column per branch and a sum, on a grid whose columns name the fields.
class StockPrint
{
public:
    explicit StockPrint(int rows, const std::vector<Column> &columns = defaultColumns())
    {
        table.addField(QStringLiteral("CODE"), ftString, 20);
        table.addField(QStringLiteral("NAME"), ftString, 100);
        for (int b = 1; b <= 4; ++b)
            table.addField(QStringLiteral("CURR%1").arg(b), ftFloat)->setDisplayFormat(QStringLiteral("#,###.####"));
        table.createDataSet();
        for (int i = 1; i <= rows; ++i) {
            table.append();
            table.fieldByName(QStringLiteral("CODE"))
                ->setAsString(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')));
            table.fieldByName(QStringLiteral("NAME"))
                ->setAsString(i % 2 ? QStringLiteral("재고 상품 %1").arg(i) : QStringLiteral("Goods item %1").arg(i));
            double sum = 0;
            for (int b = 1; b <= 3; ++b) {
                const double q = (i * 7 + b * 13) % 50;
                table.fieldByName(QStringLiteral("CURR%1").arg(b))->setAsFloat(q);
                sum += q;
            }
            table.fieldByName(QStringLiteral("CURR4"))->setAsFloat(sum);
            table.post();
        }
        table.first();
        grid.setDataSet(&table);
        for (const Column &c : columns)
            grid.addColumn(c.field, c.title, c.field == QLatin1String("NAME") ? 180 : 90);
        cols.SetSkipFirstLine(false);
        cols.Initialize(&grid, &table);
        // The setting form's lists: every entry checked at its default width.
        options.MainTit = QStringLiteral("Goods Stock List");
        options.ProgName = QStringLiteral("Goods Stock List");
        options.BotTitle = QStringLiteral("Kavro2012");
        options.stLine = 1;
        options.fiLine = cols.RecordCount(&grid);
        for (int i = 0; i < cols.ColCount(); ++i)
            options.Columns.push_back({cols.TitleOf(i), true, QString::number(cols.LengthOf(i)), i});
    }

    static std::vector<Column> defaultColumns()
    {
        return {{QStringLiteral("CODE"), QStringLiteral("Code")},
                {QStringLiteral("NAME"), QStringLiteral("GoodsName")},
                {QStringLiteral("CURR1"), QStringLiteral("Seoul Gangnam")},
                {QStringLiteral("CURR2"), QStringLiteral("Busan Haeundae")},
                {QStringLiteral("CURR3"), QStringLiteral("Daegu Dongseongno")},
                {QStringLiteral("CURR4"), QStringLiteral("Sum")}};
    }

    void paint() { TCommPrintLayout::PaintGrid(store, options, 0.2975, cols, &grid, kPrintTime); }
    // The layout's own geometry for the options (fonts measured as the painter measures them).
    TCommPrintGeometry geometry()
    {
        return TCommPrintLayout(options, 0.2975, cols, &grid, kPrintTime, store.PageSize()).Geometry();
    }

    MemTable table;
    DbGrid grid;
    TCommPrintPreviewColumns cols;
    PrintOptions options;
    PageStore store;
};

std::vector<PageItem> itemsOf(const Page &page, PageItem::Kind kind)
{
    std::vector<PageItem> out;
    std::copy_if(page.begin(), page.end(), std::back_inserter(out),
                 [kind](const PageItem &i) { return i.kind == kind; });
    return out;
}

const PageItem *textItem(const Page &page, const QString &text)
{
    const auto it = std::find_if(page.begin(), page.end(),
                                 [&](const PageItem &i) { return i.kind == PageItem::Text && i.text == text; });
    return it == page.end() ? nullptr : &*it;
}

double widthOf(const PageItem &item)
{
    return QFontMetricsF(PageCanvas::fontFor(item.family, item.pixelSize)).horizontalAdvance(item.text);
}

double ascentOf(const PageItem &item)
{
    return QFontMetricsF(PageCanvas::fontFor(item.family, item.pixelSize)).ascent();
}

// Text items whose top lies in the band of data row k (1..R) of a page.
std::vector<PageItem> rowTexts(const Page &page, const TCommPrintGeometry &g, int k)
{
    std::vector<PageItem> out;
    const double top = 100 * (g.Y0 + k * g.s);
    for (const PageItem &i : itemsOf(page, PageItem::Text)) {
        const double textTop = i.p1.y() - ascentOf(i);
        if (textTop >= top && textTop < top + 100 * g.s)
            out.push_back(i);
    }
    return out;
}

// The data rows that hold text on a page, in order: the Code cells ("C001"...).
QStringList codesOn(const Page &page, const TCommPrintGeometry &g)
{
    QStringList codes;
    for (int k = 1; k <= g.R; ++k) {
        for (const PageItem &i : rowTexts(page, g, k)) {
            if (i.text.startsWith(QLatin1Char('C')) && i.text.size() == 4)
                codes << i.text;
        }
    }
    return codes;
}

// Every cell of a page lies within its own column and shows that column's field of the record
// named by the row's code.
void checkCells(StockPrint &print, const Page &page, const std::vector<Column> &columns)
{
    const TCommPrintGeometry g = print.geometry();
    for (int k = 1; k <= g.R; ++k) {
        const std::vector<PageItem> texts = rowTexts(page, g, k);
        if (texts.empty())
            continue;
        QCOMPARE(texts.size(), columns.size());
        QVERIFY(print.table.locate(QStringLiteral("CODE"), texts[0].text));
        for (size_t c = 0; c < columns.size(); ++c) {
            const PageItem &cell = texts[c];
            const double left = 100 * g.cellLeft[c];
            const double right = left + 100 * g.cellWidth[c];
            QVERIFY2(cell.p1.x() >= left && cell.p1.x() + widthOf(cell) <= right + 1,
                     qPrintable(QStringLiteral("%1 outside column %2").arg(cell.text).arg(c)));
            QCOMPARE(cell.text, print.table.fieldByName(columns[c].field)->displayText().trimmed());
        }
    }
}

// The y of every full-width horizontal line on a page.
std::set<int> tableLines(const Page &page, const TCommPrintGeometry &g)
{
    std::set<int> ys;
    for (const PageItem &i : itemsOf(page, PageItem::Line)) {
        if (i.p1.y() == i.p2.y() && i.p1.x() == 100 * g.L && i.p2.x() == std::lround(100 * g.Xe))
            ys.insert(i.p1.y());
    }
    return ys;
}

// Separator marks: horizontal lines W long from the left margin (a single line is drawn twice
// at one place), by their y.
std::vector<int> marks(const Page &page, const TCommPrintGeometry &g)
{
    std::vector<int> ys;
    for (const PageItem &i : itemsOf(page, PageItem::Line)) {
        if (i.p1.y() == i.p2.y() && i.p1.x() == 100 * g.L && i.p2.x() == std::lround(100 * (g.L + g.W)))
            ys.push_back(i.p1.y());
    }
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    return ys;
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

int darkPixels(const QImage &image, const QRect &box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            n += isDark(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// A text item's box in pixels at `scale` pixels per unit.
QRect pixelBox(const PageItem &item, double scale)
{
    const QFontMetricsF metrics(PageCanvas::fontFor(item.family, item.pixelSize));
    const QRectF units(item.p1.x(), item.p1.y() - metrics.ascent(), metrics.horizontalAdvance(item.text),
                       metrics.height());
    return QRectF(units.topLeft() * scale, units.size() * scale).toAlignedRect();
}

QString outputFolder()
{
    const QString folder = binaryDir() + QStringLiteral("/test-output/tst_commprintlayout");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

class TestCommPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void geometry_data();
    void geometry();
    void columnsAndFonts();
    void hundredRows();
    void lazyPages();
    void renderedPages();
    void duplicateTitles();
    void separatorMarks_data();
    void separatorMarks();
    void widthNotANumber();
    void columnWidths_data();
    void columnWidths();
    void fullPages_data();
    void fullPages();
    void ranges_data();
    void ranges();
    void stringGridPrints();
};

void TestCommPrintLayout::initTestCase()
{
    if (QFontDatabase::families(QFontDatabase::Korean).isEmpty())
        QFAIL("No font has Korean glyphs: install fonts-nanum (scripts/install-deps.sh does).");
}

void TestCommPrintLayout::geometry_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("R");
    QTest::addColumn<double>("Yb");
    QTest::newRow("A4 portrait") << false << 15 << 25 << 5 << 47 << 275.0;
    QTest::newRow("landscape") << true << 15 << 25 << 5 << 30 << 190.0;
    QTest::newRow("spacing 2, 118.5 to even") << false << 15 << 25 << 2 << 118 << 273.0;
    QTest::newRow("spacing 6, 39.5 to even") << false << 15 << 25 << 6 << 40 << 281.0;
    QTest::newRow("no room: at least one row") << true << 99 << 89 << 5 << 1 << 129.0;
}

void TestCommPrintLayout::geometry()
{
    QFETCH(bool, landscape);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, spacing);
    QFETCH(int, R);
    QFETCH(double, Yb);
    PrintOptions o;
    o.TopMarg = top;
    o.BotMarg = bottom;
    o.LineSpc = spacing;
    const QSize page = landscape ? QSize(29700, 21000) : QSize(21000, 29700);
    const double h = 3.0;
    const TCommPrintGeometry g = TCommPrintGeometry::Of(o, 0.2975, page, {}, h, 2.5);
    QCOMPARE(g.R, R);
    QCOMPARE(g.Y0, top + 20.0);
    QCOMPARE(g.Yb, Yb);
    QCOMPARE(g.Bottom, qRound(Yb));
    // A row's text is centred in its band.
    QCOMPARE(g.RowPosition(1) - h, g.Y0 + spacing + spacing / 2.0 - h / 2);
    QCOMPARE(g.RowPosition(3) - g.RowPosition(2), double(spacing));
}

void TestCommPrintLayout::columnsAndFonts()
{
    PrintOptions o;
    const TCommPrintGeometry g = TCommPrintGeometry::Of(o, 0.2975, QSize(21000, 29700), {10 + 5, 20 + 5}, 3.0, 2.5);
    QCOMPARE(g.cellLeft, (std::vector<double>{10.0, 26.0})); // a 15 mm cell, then 16 mm on
    QCOMPARE(g.Xe, 52.0);
    QCOMPARE(g.Right, 52);
    QCOMPARE(g.xc, 31);
    QCOMPARE(g.W, 29 * 0.2975);
    QCOMPARE(g.mainTitleSize, 18);
    QCOMPARE(g.subTitleSize, 12);
    o.TextFsize = 6;
    const TCommPrintGeometry small = TCommPrintGeometry::Of(o, 0.18, QSize(21000, 29700), {}, 3.0, 2.5);
    QCOMPARE(small.mainTitleSize, 11);
    QCOMPARE(small.subTitleSize, 12);
    QCOMPARE(TCommPrintLayout::ScaleFactor(3, 0.2975), 0.35);
    QCOMPARE(TCommPrintLayout::ScaleFactor(7, 0.23), 0.23);
}

// 100 rows at 47 a page: 47, 47 and 6 rows, every page framed in full and numbered of 3 on the
// first rendering.
void TestCommPrintLayout::hundredRows()
{
    StockPrint print(100);
    print.paint();
    QCOMPARE(print.store.TotalPages(), 3);
    const TCommPrintGeometry g = print.geometry();
    QCOMPARE(g.R, 47);
    QStringList all;
    for (int p = 1; p <= 3; ++p) {
        const Page page = print.store.recordPage(p);
        QVERIFY(textItem(page, QStringLiteral("# %1/ 3").arg(p)));
        QVERIFY(textItem(page, QStringLiteral("2024/3/5 9:7")));
        const QStringList codes = codesOn(page, g);
        QCOMPARE(codes.size(), p < 3 ? 47 : 6);
        all << codes;
        // 48 bands: a line at every band's top; the table's top and bottom double (0.4 mm).
        const std::set<int> ys = tableLines(page, g);
        for (int j = 1; j <= g.R; ++j)
            QVERIFY2(ys.count(100 * (35 + 5 * j)), qPrintable(QStringLiteral("page %1 band %2").arg(p).arg(j)));
        for (int y : {3500, 27500})
            QVERIFY(ys.count(y - 20) && ys.count(y + 20));
    }
    QCOMPARE(all.first(), QStringLiteral("C001"));
    QCOMPARE(all.last(), QStringLiteral("C100"));
    QCOMPARE(all.size(), 100);
    QCOMPARE(all.removeDuplicates(), 0);
}

// Pages are drawn when asked for, in any order, as one pass in order draws them; page 3 reads
// its own records and no others.
void TestCommPrintLayout::lazyPages()
{
    StockPrint print(100);
    print.paint();
    std::vector<Page> inOrder;
    for (int p = 1; p <= 3; ++p)
        inOrder.push_back(print.store.recordPage(p));
    for (int p : {3, 1, 2})
        QCOMPARE(print.store.recordPage(p), inOrder[static_cast<size_t>(p - 1)]);

    print.paint();
    print.table.first();
    QList<int> visited;
    const int handler = print.table.addAfterScrollHandler([&visited](DataSet &d) { visited << d.recNo(); });
    const Page page3 = *print.store.page(3);
    print.table.removeAfterScrollHandler(handler);
    QCOMPARE(page3, inOrder[2]);
    QCOMPARE(visited, (QList<int>{95, 96, 97, 98, 99, 100}));
}

void TestCommPrintLayout::renderedPages()
{
    StockPrint print(60);
    print.paint();
    QCOMPARE(print.store.TotalPages(), 2);
    const TCommPrintGeometry g = print.geometry();
    const std::vector<Column> columns = StockPrint::defaultColumns();
    const int dpi = 150;
    const double scale = dpi / 2540.0;
    for (int p = 1; p <= 2; ++p) {
        const Page page = *print.store.page(p);
        const QImage image = print.store.renderPage(p, dpi);
        QVERIFY(image.save(QStringLiteral("%1/page-%2.png").arg(outputFolder()).arg(p)));

        // (a) The display list: title, page number, column titles in order, cells in their columns.
        const PageItem *title = textItem(page, QStringLiteral("Goods Stock List"));
        QVERIFY(title);
        QVERIFY(qAbs(title->p1.x() + widthOf(*title) / 2 - 100 * g.xc) <= 1);
        QVERIFY(qAbs(title->p1.y() - ascentOf(*title) - 1600) <= 1);
        const PageItem *number = textItem(page, QStringLiteral("# %1/ 2").arg(p));
        QVERIFY(number);
        QVERIFY(qAbs(number->p1.x() + widthOf(*number) - 100 * (g.Right + 0.5)) <= 1);
        QStringList titles;
        for (const PageItem &i : itemsOf(page, PageItem::Text)) {
            const double top = i.p1.y() - ascentOf(i);
            if (top >= 100 * g.Y0 && top < 100 * (g.Y0 + g.s))
                titles << i.text;
        }
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("Code"), QStringLiteral("GoodsName"), QStringLiteral("Seoul Gangnam"),
                              QStringLiteral("Busan Haeundae"), QStringLiteral("Daegu Dongseongno"),
                              QStringLiteral("Sum")}));
        checkCells(print, page, columns);

        // (b) The image: ink in the title's box, the column lines from the table's top to its
        // bottom, the silver title band.
        QVERIFY(darkPixels(image, pixelBox(*title, scale)) > 50);
        std::vector<double> edges = g.cellLeft;
        edges.push_back(g.Xe);
        for (double x : edges) {
            const int px = qRound(100 * x * scale);
            int dark = 0;
            const int top = qRound(100 * g.Y0 * scale) + 2;
            const int bottom = qRound(100 * g.Yb * scale) - 2;
            for (int y = top; y <= bottom; ++y)
                dark += isDark(image.pixel(px, y)) || isDark(image.pixel(px - 1, y)) || isDark(image.pixel(px + 1, y));
            QVERIFY2(dark == bottom - top + 1, qPrintable(QStringLiteral("page %1: line at %2 mm").arg(p).arg(x)));
        }
        QCOMPARE(image.pixel(qRound(100 * (g.L + 1.5) * scale), qRound(100 * (g.Y0 + 0.6) * scale)),
                 qRgb(192, 192, 192));
    }

    // (c) Korean glyphs are real glyphs: the name's box differs from the same box drawn with
    // characters that no font has.
    const Page page = *print.store.page(1);
    const PageItem *korean = textItem(page, QStringLiteral("재고 상품 1"));
    QVERIFY(korean);
    PageItem boxes = *korean;
    boxes.text = QString(korean->text.size(), QChar(0xE000));
    PageStore missing;
    missing.setSource(1, [&boxes](int) { return Page{boxes}; });
    PageStore real;
    real.setSource(1, [korean](int) { return Page{*korean}; });
    const QRect box = pixelBox(*korean, scale);
    const QImage realCrop = real.renderPage(1, dpi).copy(box);
    QVERIFY(darkPixels(realCrop, realCrop.rect()) > 30);
    QVERIFY(realCrop != missing.renderPage(1, dpi).copy(box));
}

// Columns are taken by position: two branches named alike and one named "Code" each print
// their own values.
void TestCommPrintLayout::duplicateTitles()
{
    const std::vector<Column> columns{{QStringLiteral("CODE"), QStringLiteral("Code")},
                                      {QStringLiteral("CURR1"), QStringLiteral("Seoul")},
                                      {QStringLiteral("CURR2"), QStringLiteral("Seoul")},
                                      {QStringLiteral("CURR3"), QStringLiteral("Code")}};
    StockPrint print(10, columns);
    print.paint();
    const Page page = *print.store.page(1);
    QCOMPARE(codesOn(page, print.geometry()).size(), 10);
    checkCells(print, page, columns);
}

void TestCommPrintLayout::separatorMarks_data()
{
    QTest::addColumn<int>("formPnt");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QList<int>>("rowsMarked"); // rows of page 1 with a mark under them
    QTest::newRow("every 5th") << 1 << 5 << QList<int>{5, 10, 15, 20, 25, 30, 35, 40, 45};
    QTest::newRow("every row") << 1 << 1 << [] {
        QList<int> all;
        for (int k = 2; k <= 48; ++k)
            all << k;
        return all;
    }();
    QTest::newRow("interval 0: none") << 1 << 0 << QList<int>{};
    QTest::newRow("with form: none") << 0 << 5 << QList<int>{};
}

// Without the form, a mark W long from the left margin falls under every N-th row of each page
// (1 mm below the next row's reference).
void TestCommPrintLayout::separatorMarks()
{
    QFETCH(int, formPnt);
    QFETCH(int, interval);
    QFETCH(QList<int>, rowsMarked);
    StockPrint print(60);
    print.options.FormPnt = formPnt;
    print.options.ParLineChk = true;
    print.options.ParLine = interval;
    print.paint();
    const TCommPrintGeometry g = print.geometry();
    std::vector<int> expected;
    for (int row : rowsMarked)
        expected.push_back(static_cast<int>(std::nearbyint(100 * (g.RowPosition(row) + 1))));
    QCOMPARE(marks(*print.store.page(1), g), expected);
    // Page 2 (13 rows) counts its rows afresh.
    const std::vector<int> second = marks(*print.store.page(2), g);
    const size_t onPage2 = interval == 5 && formPnt == 1 ? 2 : interval == 1 ? 13 : 0;
    QCOMPARE(second.size(), onPage2);
    if (formPnt == 1) { // without form: no column lines at all
        for (const PageItem &line : itemsOf(*print.store.page(1), PageItem::Line))
            QCOMPARE(line.p1.y(), line.p2.y());
    }
}

// A width that is no number prints at the column's default width; the document is finished.
void TestCommPrintLayout::widthNotANumber()
{
    StockPrint print(5);
    const TCommPrintGeometry normal = print.geometry();
    print.options.Columns[1].widthText = QStringLiteral("abc");
    print.paint();
    QCOMPARE(print.geometry().cellWidth, normal.cellWidth);
    QCOMPARE(print.geometry().cellWidth[1], print.cols.LengthOf(1) + 5);
    QCOMPARE(codesOn(*print.store.page(1), normal).size(), 5);
}

void TestCommPrintLayout::columnWidths_data()
{
    QTest::addColumn<QString>("widthText");
    QTest::addColumn<int>("width"); // -1: the column's default width
    QTest::newRow("12") << QStringLiteral("12") << 12;
    QTest::newRow("leading blank") << QStringLiteral(" 12") << 12;
    QTest::newRow("trailing blank") << QStringLiteral("12 ") << -1;
    QTest::newRow("hexadecimal") << QStringLiteral("$1F") << 31;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    QTest::newRow("999") << QStringLiteral("999") << 999;
    QTest::newRow("1000") << QStringLiteral("1000") << -1;
    QTest::newRow("20000") << QStringLiteral("20000") << -1;
    QTest::newRow("2147483647") << QStringLiteral("2147483647") << -1;
    QTest::newRow("-1") << QStringLiteral("-1") << -1;
    QTest::newRow("-2147483648") << QStringLiteral("-2147483648") << -1;
}

// Every column at the width value given (as Print.ini or the width list holds it): read as the
// platform reads integers, out of range the default width; the pages save and load again.
void TestCommPrintLayout::columnWidths()
{
    QFETCH(QString, widthText);
    QFETCH(int, width);
    StockPrint print(5);
    for (PrintColumnChoice &column : print.options.Columns)
        column.widthText = widthText;
    print.paint();
    const TCommPrintGeometry g = print.geometry();
    for (int i = 0; i < print.cols.ColCount(); ++i)
        QCOMPARE(g.cellWidth[static_cast<size_t>(i)], (width < 0 ? print.cols.LengthOf(i) : width) + 5);
    QCOMPARE(codesOn(*print.store.page(1), g).size(), 5);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.prn"));
    print.store.SaveToFile(file);
    PageStore loaded;
    loaded.LoadFromFile(file);
    QCOMPARE(*loaded.page(1), *print.store.page(1));
}

void TestCommPrintLayout::fullPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rowsOnLast");
    QTest::newRow("one full page") << 47 << 1 << 47;
    QTest::newRow("one row more") << 48 << 2 << 1;
    QTest::newRow("two full pages") << 94 << 2 << 47;
}

// At the defaults (47 rows on A4 portrait) a multiple of the rows per page fills its pages
// exactly: no empty page follows and every header counts the pages there are.
void TestCommPrintLayout::fullPages()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, rowsOnLast);
    StockPrint print(rows);
    print.paint();
    const TCommPrintGeometry g = print.geometry();
    QCOMPARE(g.R, 47);
    QCOMPARE(print.store.TotalPages(), pages);
    for (int p = 1; p <= pages; ++p) {
        const Page page = print.store.recordPage(p);
        QVERIFY2(textItem(page, QStringLiteral("# %1/ %2").arg(p).arg(pages)), qPrintable(QString::number(p)));
        const QStringList codes = codesOn(page, g);
        QCOMPARE(codes.size(), p < pages ? 47 : rowsOnLast);
        QCOMPARE(codes.first(), QStringLiteral("C%1").arg(47 * (p - 1) + 1, 3, 10, QLatin1Char('0')));
    }
}

void TestCommPrintLayout::ranges_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("finish");
    QTest::addColumn<QStringList>("firstPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("texts"); // text items on page 1
    QStringList first47;
    for (int i = 1; i <= 47; ++i)
        first47 << QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("3..5") << 3 << 5 << QStringList{"C003", "C004", "C005"} << 1 << -1;
    QTest::newRow("0..999 on 60") << 0 << 999 << first47 << 2 << -1;
    QTest::newRow("7..5: grid lines only") << 7 << 5 << QStringList() << 1 << 0;
}

void TestCommPrintLayout::ranges()
{
    QFETCH(int, start);
    QFETCH(int, finish);
    QFETCH(QStringList, firstPage);
    QFETCH(int, pages);
    QFETCH(int, texts);
    StockPrint print(60);
    print.options.stLine = start;
    print.options.fiLine = finish;
    print.paint();
    const TCommPrintGeometry g = print.geometry();
    QCOMPARE(print.store.TotalPages(), pages);
    const Page page1 = *print.store.page(1);
    QCOMPARE(codesOn(page1, g), firstPage);
    if (texts >= 0)
        QCOMPARE(itemsOf(page1, PageItem::Text).size(), size_t(texts));
    else
        QVERIFY(textItem(page1, QStringLiteral("# 1/ %1").arg(pages)));
    QVERIFY(!tableLines(page1, g).empty());
    if (pages == 2) { // the rest, and no blank row after the last record
        const Page page2 = *print.store.page(2);
        QCOMPARE(codesOn(page2, g).size(), 13);
        for (int k = 1; k <= g.R; ++k)
            QCOMPARE(rowTexts(page2, g, k).size(), size_t(k <= 13 ? 6 : 0));
    }
}

// A string grid prints the same way: its header line skipped, a column without caption not
// offered, each cell under its own column.
void TestCommPrintLayout::stringGridPrints()
{
    StringGrid grid;
    grid.setColumnCount(3);
    grid.setRowCount(4);
    grid.setColumnCaption(0, QStringLiteral("Code"));
    grid.setColumnCaption(2, QStringLiteral("Qty"));
    grid.setColumnAlignment(2, Qt::AlignRight);
    for (int c = 0; c < 3; ++c) {
        grid.setCell(c, 0, QStringLiteral("title %1").arg(c));
        for (int r = 1; r < 4; ++r)
            grid.setCell(c, r, QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(r));
    }
    TCommPrintPreviewColumns cols;
    cols.Initialize(&grid);
    PrintOptions options;
    options.fiLine = cols.RecordCount(&grid);
    for (int i = 0; i < cols.ColCount(); ++i) {
        if (cols.UseOf(i))
            options.Columns.push_back({cols.TitleOf(i), true, QStringLiteral("10"), i});
    }
    PageStore store;
    TCommPrintLayout::PaintGrid(store, options, 0.2975, cols, &grid, kPrintTime);
    const TCommPrintGeometry g =
        TCommPrintLayout(options, 0.2975, cols, &grid, kPrintTime, store.PageSize()).Geometry();
    const Page page = *store.page(1);
    for (int k = 1; k <= 3; ++k) {
        const std::vector<PageItem> row = rowTexts(page, g, k);
        QCOMPARE(row.size(), size_t(2));
        QCOMPARE(row[0].text, QStringLiteral("A%1").arg(k));
        QCOMPARE(row[1].text, QStringLiteral("C%1").arg(k));
        QVERIFY(qAbs(row[1].p1.x() + widthOf(row[1]) - 100 * (g.cellLeft[1] + g.cellWidth[1])) <= 1); // right-aligned
    }
    QVERIFY(rowTexts(page, g, 4).empty());
}

QTEST_MAIN(TestCommPrintLayout)
#include "tst_commprintlayout.moc"
