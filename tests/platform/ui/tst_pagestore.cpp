/*
 * Qt Test cases for PageStore, which records drawing calls made on a PageCanvas as pages of items,
 * renders a page to an image at a given DPI, can fill pages lazily from a source callback with a
 * small cache, and saves pages to a binary file and loads them back. Page coordinates run 2540
 * units to the inch, as the dpi / 2540 scale factors show. The helpers read pixels (isDark,
 * inkBox, darkRowsAt), record a three-page sample, and write file bytes by hand in the saved
 * layout so that damaged or oversized files can be fed to LoadFromFile. A refused load must throw
 * IoError with a fixed message and leave the store's pages, orientation and signals as they were;
 * refusing a non-regular or huge file must read and allocate little, measured through
 * /proc/self/io and getrusage.
 */
#include "platform/core/Exception.h"
#include "platform/ui/PageFile.h"
#include "platform/ui/PageStore.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPlacedFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <limits>
#include <sys/resource.h>

namespace {

bool isDark(QRgb pixel)
{
    // Anything below mid grey counts as ink, so the 192 grey fill of a rectangle is not dark.
    return qGray(pixel) < 128;
}

// The smallest rectangle holding every dark pixel inside `within`.
QRect inkBox(const QImage &image, const QRect &within)
{
    // A null QRect joined with a 1 x 1 rect becomes that rect, so the box grows from the first
    // dark pixel and stays null if there is none.
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (isDark(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Dark rows crossing column x.
int darkRowsAt(const QImage &image, int x)
{
    int rows = 0;
    // Counts dark pixels down one column, which is how many pixel rows of lines cross x.
    for (int y = 0; y < image.height(); ++y)
        rows += isDark(image.pixel(x, y)) ? 1 : 0;
    return rows;
}

// Three landscape pages with every kind of item: Korean text, lines of several pens, filled
// and clear rectangles.
void recordSample(PageStore &store)
{
    // The sample is landscape, so a load that must restore portrait, or a refused load that must
    // keep landscape, can be told apart.
    store.setOrientation(PageStore::Landscape);
    store.BeginDoc();
    for (int p = 1; p <= 3; ++p) {
        if (p > 1)
            store.NewPage();
        PageCanvas &c = store.Canvas();
        c.setFontName(QStringLiteral("Tahoma"));
        // Page p uses font size 8 + p and puts its text at y = 1000 * p, so the pages differ.
        c.setFontSize(8 + p);
        c.TextOut(1000, 1000 * p, QStringLiteral("재고 상품 %1 / Goods").arg(p));
        c.MoveTo(1000, 5000);
        // The line's pen is p units wide, its colour changes with p, and it is dashed only on page
        // 2.
        c.pen().width = p;
        c.pen().color = qRgb(10 * p, 0, 200);
        c.pen().style = p == 2 ? Qt::DashLine : Qt::SolidLine;
        c.LineTo(20000, 5000);
        c.brush().color = qRgb(192, 192, 192);
        // Pages 1 and 2 get a filled grey rectangle and page 3 a clear one; NoPen leaves each
        // without an outline.
        c.brush().solid = p != 3;
        c.pen().style = Qt::NoPen;
        c.Rectangle(2000, 6000, 8000, 9000);
    }
    store.EndDoc();
}

QByteArray fileBytes(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the stream version so the hand-made bytes do not depend on the default of the Qt build;
    // QDataStream writes big-endian unless told otherwise.
    out.setVersion(QDataStream::Qt_6_4);
    write(out);
    return bytes;
}

// A saved file's start: magic, version, orientation and page count.
void header(QDataStream &out, quint32 pages, quint32 version = PageFile::kVersion)
{
    // Writes an orientation byte of 0; a later row uses 2 as the invalid value.
    out << PageFile::kMagic << version << quint8(0) << pages;
}

void string(QDataStream &out, const QByteArray &utf8)
{
    // A 32-bit byte count followed by raw UTF-8 with no terminator, so a row can claim more bytes
    // than follow.
    out << quint32(utf8.size());
    out.writeRawData(utf8.constData(), static_cast<int>(utf8.size()));
}

// One page holding one text item, its fields as given.
void textPage(QDataStream &out, quint8 kind, qint32 pixelSize, const QByteArray &text)
{
    // Item count 1, then kind, the point (100, 200), the family, the pixel size and the text, in
    // that order.
    out << quint32(1) << kind << qint32(100) << qint32(200);
    string(out, "Tahoma");
    out << pixelSize;
    string(out, text);
}

// One page holding one line from (x, 0) to (x, 100) with a pen `penWidth` wide.
void linePage(QDataStream &out, qint32 x, qint32 penWidth)
{
    // Kind, both end points, the pen width, colour 0 and the pen style as one byte.
    out << quint32(1) << quint8(PageItem::Line) << x << qint32(0) << x << qint32(100) << penWidth << quint32(0)
        << quint8(Qt::SolidLine);
}

// Bytes read and peak memory of this process, from /proc and getrusage.
qint64 bytesRead()
{
    // rchar counts every byte this process got from read calls, cached or not; the function gives
    // -1 when the file cannot be opened or has no such line.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

qint64 peakMemoryKb()
{
    rusage usage{};
    // On Linux ru_maxrss is the peak resident size in kilobytes, so the difference between two
    // readings shows only growth of the peak.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestPageStore : public QObject
{
    Q_OBJECT

private slots:
    void fontUnits_data();
    void fontUnits();
    void textIsMeasuredAsDrawn_data();
    void textIsMeasuredAsDrawn();
    void pensAndBrushes();
    void lazyPagesAndCache();
    void recordedDocument();
    void saveAndLoad();
    void blankDocumentsSaveAndLoad_data();
    void blankDocumentsSaveAndLoad();
    void badFiles_data();
    void badFiles();
    void cutShortAndMissing();
    void loadsOnlyARegularFile_data();
    void loadsOnlyARegularFile();
    void saveFailure();
    void largeFileIsRefusedByItsHeader_data();
    void largeFileIsRefusedByItsHeader();
    void recordedWithinBounds_data();
    void recordedWithinBounds();
    void saveRefusesBeyondBounds_data();
    void saveRefusesBeyondBounds();
    void saveToFullDevice();
};

void TestPageStore::fontUnits_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("units");
    // Each expected value is points * 2540 / 72 rounded to the nearest unit: 10 points gives
    // 352.8, so 353, and negative sizes mirror positive ones.
    QTest::newRow("6") << 6 << 212;
    QTest::newRow("8") << 8 << 282;
    QTest::newRow("10") << 10 << 353;
    QTest::newRow("12") << 12 << 423;
    QTest::newRow("18") << 18 << 635;
    QTest::newRow("-10") << -10 << -353;
}

void TestPageStore::fontUnits()
{
    QFETCH(int, points);
    QFETCH(int, units);
    QCOMPARE(PageCanvas::pointsToUnits(points), units);
}

// The text drawn on an image of any resolution covers what the canvas measured, scaled by the
// image's DPI: the font is sized once, never again by the painter.
void TestPageStore::textIsMeasuredAsDrawn_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("150 dpi") << 150;
    QTest::newRow("300 dpi") << 300;
}

void TestPageStore::textIsMeasuredAsDrawn()
{
    QFETCH(int, dpi);
    const QString text = QStringLiteral("HHHHHHHHHH");
    PageStore store;
    store.BeginDoc();
    PageCanvas &c = store.Canvas();
    c.setFontName(QStringLiteral("Tahoma"));
    c.setFontSize(10);
    // The canvas measures width and height in page units before anything is drawn.
    const double width = c.TextWidth(text);
    const double height = c.TextHeight(text);
    c.TextOut(2000, 3000, text);
    store.EndDoc();

    const Page &page = *store.page(1);
    QCOMPARE(page.size(), size_t(1));
    // 10 points are recorded as a pixel size of 353 units.
    QCOMPARE(page[0].pixelSize, 353);
    QCOMPARE(page[0].family, QStringLiteral("Tahoma"));
    const double ascent = QFontMetricsF(PageCanvas::fontFor(QStringLiteral("Tahoma"), 353)).ascent();
    // TextOut is given the top of the text, and the item stores the baseline: the top plus the
    // font's ascent, rounded.
    QCOMPARE(page[0].p1, QPoint(2000, 3000 + qRound(ascent)));
    QVERIFY(height > 353 && height < 500);

    // Converts page units to image pixels; at 150 dpi the 21000-unit page width becomes 21000 *
    // 150 / 2540 = 1240.2, so 1240 pixels.
    const double scale = dpi / 2540.0;
    const QImage image = store.renderPage(1, dpi);
    QCOMPARE(image.width(), qRound(21000 * scale));
    // Looks for ink only in the top-left 12000 x 4000 units, where the text lies.
    const QRect ink = inkBox(image, QRect(0, 0, qRound(12000 * scale), qRound(4000 * scale)));
    // Ten capitals fill the advance but for the side bearings of the first and the last.
    QVERIFY2(qAbs(ink.width() - width * scale) < 0.05 * width * scale,
             qPrintable(QStringLiteral("ink %1 px, measured %2 px").arg(ink.width()).arg(width * scale)));
    QVERIFY(qAbs(ink.left() - 2000 * scale) < 0.02 * width * scale);
    // Capitals stand on the baseline.
    QVERIFY(qAbs(ink.bottom() + 1 - (3000 + ascent) * scale) <= 1.5);
}

void TestPageStore::pensAndBrushes()
{
    PageStore store;
    store.BeginDoc();
    PageCanvas &c = store.Canvas();
    c.MoveTo(1000, 5000); // one unit: a device pixel, however fine the device
    c.LineTo(20000, 5000);
    c.pen().width = 50; // half a millimetre: 11.8 pixels at 600 dpi
    c.MoveTo(1000, 15000);
    c.LineTo(20000, 15000);
    c.pen().style = Qt::NoPen;
    c.brush().color = qRgb(192, 192, 192);
    c.Rectangle(2000, 20000, 6000, 24000);
    c.pen() = PagePen();
    c.brush().solid = false;
    c.Rectangle(8000, 20000, 12000, 24000);
    store.EndDoc();

    const int dpi = 600;
    const double scale = dpi / 2540.0;
    const QImage image = store.renderPage(1, dpi);
    // x = 10000 lies inside the clear rectangle, which runs from 8000 to 12000, so its top and
    // bottom edges cross it; x = 4000 lies inside the grey fill, which is not dark.
    const int x = qRound(10000 * scale);
    // Dark rows at x: the fine line, the wide line, the clear rectangle's top and bottom.
    QCOMPARE(darkRowsAt(image, qRound(4000 * scale)), 1 + 12);
    QVERIFY(qAbs(darkRowsAt(image, x) - (1 + 12 + 2)) <= 1);
    // The filled rectangle has no outline; the clear one is white inside.
    QCOMPARE(image.pixel(qRound(2010 * scale), qRound(22000 * scale)), qRgb(192, 192, 192));
    QCOMPARE(image.pixel(qRound(10000 * scale), qRound(22000 * scale)), qRgb(255, 255, 255));
}

void TestPageStore::lazyPagesAndCache()
{
    PageStore store;
    QList<int> recorded;
    QSignalSpy changed(&store, &PageStore::pagesChanged);
    // The source builds page p on demand, as one item whose text is p.
    store.setSource(10, [&recorded](int p) {
        recorded << p;
        Page page(1);
        page[0].text = QString::number(p);
        return page;
    });
    // setSource announces the new pages once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(store.TotalPages(), 10);
    QVERIFY(recorded.isEmpty()); // nothing is laid out before it is needed

    QCOMPARE(store.page(3)->at(0).text, QStringLiteral("3"));
    // Asking for page 3 twice calls the source once, because the first result is cached.
    QCOMPARE(store.page(3)->at(0).text, QStringLiteral("3"));
    QCOMPARE(recorded, QList<int>{3});
    // Pages run from 1 to TotalPages, so 0 and 11 give null.
    QVERIFY(!store.page(0));
    QVERIFY(!store.page(11));

    // A walk over every page records each afresh and keeps none of them.
    for (int p = 1; p <= 10; ++p)
        QCOMPARE(store.recordPage(p).at(0).text, QString::number(p));
    // recordPage does not go through the cache: the walk leaves page 3 cached, and it is not
    // recorded again.
    recorded.clear();
    store.page(3);
    QCOMPARE(recorded, QList<int>());

    // Only the pages shown last stay.
    for (int p = 4; p <= 3 + PageStore::kCachedPages; ++p)
        store.page(p);
    // After kCachedPages other pages have been shown, page 3 has left the cache and is recorded
    // afresh.
    recorded.clear();
    store.page(3);
    QCOMPARE(recorded, QList<int>{3});

    // Clear drops every page and sends pagesChanged a second time.
    store.Clear();
    QCOMPARE(store.TotalPages(), 0);
    QVERIFY(!store.page(1));
    QCOMPARE(changed.count(), 2);
}

void TestPageStore::recordedDocument()
{
    PageStore store;
    // Asking for the canvas before BeginDoc throws.
    QVERIFY_THROWS_EXCEPTION(Exception, store.Canvas());
    store.BeginDoc();
    PageCanvas &first = store.Canvas();
    first.setFontName(QStringLiteral("Courier"));
    first.setFontSize(20);
    // The pen width set on page 1 must not carry over to page 2.
    first.pen().width = 5;
    first.TextOut(0, 0, QStringLiteral("one"));
    store.NewPage();
    // Every page starts with the application font and the default pen.
    PageCanvas &second = store.Canvas();
    QCOMPARE(second.fontName(), QGuiApplication::font().family());
    second.TextOut(0, 0, QStringLiteral("two"));
    second.LineTo(100, 0);
    store.EndDoc();

    QCOMPARE(store.TotalPages(), 2);
    // Page 1 keeps its 20-point size, converted to units.
    QCOMPARE(store.page(1)->at(0).pixelSize, PageCanvas::pointsToUnits(20));
    const Page &page2 = *store.page(2);
    QCOMPARE(page2[0].family, QGuiApplication::font().family());
    // The line on page 2 has the default pen width of 1 and starts at (0, 0).
    QCOMPARE(page2[1].penWidth, 1);
    QCOMPARE(page2[1].p1, QPoint(0, 0));
}

void TestPageStore::saveAndLoad()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pages.prn"));
    PageStore saved;
    recordSample(saved);
    saved.SaveToFile(file);

    PageStore loaded;
    // The target already has a one-page source, so the load must replace it.
    loaded.setSource(1, [](int) { return Page(); });
    QSignalSpy changed(&loaded, &PageStore::pagesChanged);
    loaded.LoadFromFile(file);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(loaded.orientation(), PageStore::Landscape);
    // The landscape page is 29700 units wide and 21000 tall; 21000 is the page width used in
    // portrait.
    QCOMPARE(loaded.PageSize(), QSize(29700, 21000));
    QCOMPARE(loaded.TotalPages(), 3);
    for (int p = 1; p <= 3; ++p) {
        QCOMPARE(*loaded.page(p), *saved.page(p));
        // Loaded pages must render pixel for pixel like the recorded ones.
        QCOMPARE(loaded.renderPage(p, 100), saved.renderPage(p, 100));
    }
}

void TestPageStore::blankDocumentsSaveAndLoad_data()
{
    QTest::addColumn<int>("orientation"); // PageStore::Orientation
    QTest::addColumn<bool>("onePage");    // one page with nothing drawn, else no pages at all
    QTest::newRow("one blank page") << int(PageStore::Portrait) << true;
    QTest::newRow("one blank landscape page") << int(PageStore::Landscape) << true;
    QTest::newRow("no pages") << int(PageStore::Portrait) << false;
}

// A document with nothing drawn comes back as it went, over pages shown before, and saves to
// the same bytes again.
void TestPageStore::blankDocumentsSaveAndLoad()
{
    QFETCH(int, orientation);
    QFETCH(bool, onePage);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blank.prn"));
    PageStore saved;
    saved.setOrientation(PageStore::Orientation(orientation));
    saved.BeginDoc();
    // Clear after BeginDoc removes the page that BeginDoc opened, leaving none.
    if (!onePage)
        saved.Clear();
    saved.EndDoc();
    QCOMPARE(saved.TotalPages(), onePage ? 1 : 0);
    saved.SaveToFile(file);

    PageStore loaded;
    // The target holds the landscape sample, and is set to portrait for a landscape file, so the
    // orientation can only come from the file.
    recordSample(loaded);
    if (orientation == PageStore::Landscape)
        loaded.setOrientation(PageStore::Portrait);
    loaded.LoadFromFile(file);
    QCOMPARE(loaded.orientation(), saved.orientation());
    QCOMPARE(loaded.TotalPages(), saved.TotalPages());
    if (onePage) {
        QCOMPARE(*loaded.page(1), Page());
        QCOMPARE(loaded.renderPage(1, 50), saved.renderPage(1, 50));
    }
    const QString again = dir.filePath(QStringLiteral("again.prn"));
    loaded.SaveToFile(again);
    // Saving the loaded document again gives the same bytes.
    QCOMPARE(readBytes(again), readBytes(file));
}

void TestPageStore::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QString notPages = QStringLiteral("not a saved page file.");
    const QString damaged = QStringLiteral("the file is damaged.");
    // Empty files and files with the wrong magic are not page files; every other fault reads as
    // damage.
    QTest::newRow("empty") << QByteArray() << notPages;
    QTest::newRow("wrong magic") << QByteArray("PK\x03\x04 a zip, not pages") << notPages;
    QTest::newRow("version 99") << fileBytes([](QDataStream &out) { header(out, 0, 99); })
                                << QStringLiteral("unsupported version 99.");
    // Declares 2^31 pages with no page data after the header.
    QTest::newRow("page count 2^31") << fileBytes([](QDataStream &out) { header(out, 0x80000000u); }) << damaged;
    QTest::newRow("orientation 2") << fileBytes([](QDataStream &out) {
        // Orientation byte 2 matches neither orientation.
        out << PageFile::kMagic << PageFile::kVersion << quint8(2) << quint32(0);
    }) << damaged;
    QTest::newRow("item count beyond the file") << fileBytes([](QDataStream &out) {
        header(out, 1);
        // Declares 1000 items with no item data after the count.
        out << quint32(1000);
    }) << damaged;
    QTest::newRow("string beyond the file") << fileBytes([](QDataStream &out) {
        header(out, 1);
        // A text item whose family string claims 0x7fffffff bytes.
        out << quint32(1) << quint8(PageItem::Text) << qint32(0) << qint32(0) << quint32(0x7fffffff);
    }) << damaged;
    QTest::newRow("unknown kind") << fileBytes([](QDataStream &out) {
        header(out, 1);
        // Kind 7 is not a known item kind.
        textPage(out, 7, 353, "x");
    }) << damaged;
    QTest::newRow("font size 0") << fileBytes([](QDataStream &out) {
        header(out, 1);
        textPage(out, PageItem::Text, 0, "x");
    }) << damaged;
    QTest::newRow("font size 2^31-1") << fileBytes([](QDataStream &out) {
        header(out, 1);
        textPage(out, PageItem::Text, 0x7fffffff, "x");
    }) << damaged;
    QTest::newRow("bad UTF-8") << fileBytes([](QDataStream &out) {
        header(out, 1);
        // Bytes that are not valid UTF-8 in the text.
        textPage(out, PageItem::Text, 353, "\xff\xfe");
    }) << damaged;
    QTest::newRow("pen style 9") << fileBytes([](QDataStream &out) {
        header(out, 1);
        // A line item whose pen style byte is 9.
        out << quint32(1) << quint8(PageItem::Line) << qint32(0) << qint32(0) << qint32(10) << qint32(0) << qint32(1)
            << quint32(0) << quint8(9);
    }) << damaged;
    QTest::newRow("x beyond 10 m") << fileBytes([](QDataStream &out) {
        header(out, 1);
        // Each limit row goes one past the PageLimits constant it names.
        linePage(out, PageLimits::kMaxCoordinate + 1, 1);
    }) << damaged;
    QTest::newRow("x below -10 m") << fileBytes([](QDataStream &out) {
        header(out, 1);
        linePage(out, -PageLimits::kMaxCoordinate - 1, 1);
    }) << damaged;
    QTest::newRow("pen wider than 10 mm") << fileBytes([](QDataStream &out) {
        header(out, 1);
        linePage(out, 0, PageLimits::kMaxPenWidth + 1);
    }) << damaged;
    QTest::newRow("font above 100 mm") << fileBytes([](QDataStream &out) {
        header(out, 1);
        textPage(out, PageItem::Text, PageLimits::kMaxPixelSize + 1, "x");
    }) << damaged;
    QTest::newRow("text too long") << fileBytes([](QDataStream &out) {
        header(out, 1);
        textPage(out, PageItem::Text, 353, QByteArray(PageLimits::kMaxTextLength + 1, 'x'));
    }) << damaged;
    QTest::newRow("trailing bytes") << fileBytes([](QDataStream &out) {
        header(out, 1);
        textPage(out, PageItem::Text, 353, "x");
        // One stray byte after the last declared page.
        out << quint8(0);
    }) << damaged;
}

// A bad file never replaces the pages shown, and says what is wrong with it.
void TestPageStore::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.prn"));
    writeBytes(file, bytes);
    PageStore store;
    // The store holds the landscape sample first, so any change made by the failed load would
    // show.
    recordSample(store);
    const Page before = *store.page(2);
    QSignalSpy changed(&store, &PageStore::pagesChanged);
    try {
        store.LoadFromFile(file);
        QFAIL("a bad file was loaded");
    } catch (const IoError &e) {
        // The message names the file and gives the reason from the data row.
        QCOMPARE(e.message(), QStringLiteral("Cannot load pages from \"%1\": %2").arg(file, reason));
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(store.TotalPages(), 3);
    QCOMPARE(store.orientation(), PageStore::Landscape);
    QCOMPARE(*store.page(2), before);
}

// Cut at every length, a saved file is refused whole; a missing one too. The pages stay.
void TestPageStore::cutShortAndMissing()
{
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.prn"));
    const QString cut = dir.filePath(QStringLiteral("cut.prn"));
    PageStore store;
    recordSample(store);
    store.SaveToFile(whole);
    const QByteArray bytes = readBytes(whole);
    const Page before = *store.page(3);
    // Every prefix of a valid file, from empty to one byte short, must be refused; below 4 bytes
    // the magic is incomplete, so the reason is that it is not a page file.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        writeBytes(cut, bytes.left(length));
        const QString reason =
            length < 4 ? QStringLiteral("not a saved page file.") : QStringLiteral("the file is damaged.");
        try {
            store.LoadFromFile(cut);
            QFAIL(qPrintable(QStringLiteral("loaded a file cut at %1 bytes").arg(length)));
        } catch (const IoError &e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot load pages from \"%1\": %2").arg(cut, reason));
        }
    }
    QCOMPARE(store.TotalPages(), 3);
    QCOMPARE(*store.page(3), before);

    const QString missing = dir.filePath(QStringLiteral("missing.prn"));
    // A file that does not exist throws IoError as well.
    QVERIFY_THROWS_EXCEPTION(IoError, store.LoadFromFile(missing));
    QCOMPARE(store.TotalPages(), 3);
}

void TestPageStore::loadsOnlyARegularFile_data()
{
    // Each row gives a kind of object to place under the file's name.
    addPlacedKindRows();
}

// Saved pages linked elsewhere load; a FIFO, a folder or a device in their place is refused at
// once by name, before a byte is read, and the pages shown stay.
void TestPageStore::loadsOnlyARegularFile()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.prn"));
    const QString file = dir.filePath(QStringLiteral("pages.prn"));
    PageStore store;
    recordSample(store);
    store.SaveToFile(saved);
    // Builds the row's kind of object under the name file, using the saved bytes; ok() confirms it
    // was made.
    const PlacedFile placed(PlacedKind(kind), file, readBytes(saved));
    QVERIFY(placed.ok());

    PageStore loaded;
    // Reads and peak memory are taken just before the load, so only the load's own cost is
    // measured.
    const qint64 readBefore = bytesRead();
    const qint64 memoryBefore = peakMemoryKb();
    try {
        loaded.LoadFromFile(file);
        // Only a link to a regular file may load; any other kind that gets here fails the test.
        QCOMPARE(PlacedKind(kind), PlacedKind::LinkToRegular);
        QCOMPARE(loaded.TotalPages(), 3);
        QCOMPARE(*loaded.page(2), *store.page(2));
    } catch (const IoError &e) {
        QVERIFY2(PlacedKind(kind) != PlacedKind::LinkToRegular, qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("Cannot load pages from \"%1\": not a regular file.").arg(file));
        // A refusal must read under 4 KiB and raise peak memory by under 64 MiB, which rules out
        // reading a device or the file behind the name.
        QVERIFY2(bytesRead() - readBefore < 4096, qPrintable(QString::number(bytesRead() - readBefore)));
        QVERIFY2(peakMemoryKb() - memoryBefore < 64 * 1024, qPrintable(QString::number(peakMemoryKb() - memoryBefore)));
        QCOMPARE(loaded.TotalPages(), 0);
    }
}

void TestPageStore::saveFailure()
{
    QTemporaryDir dir;
    // A path inside a folder that does not exist, so the file cannot be created.
    const QString file = dir.filePath(QStringLiteral("no such folder/pages.prn"));
    PageStore store;
    recordSample(store);
    try {
        store.SaveToFile(file);
        QFAIL("saved into a missing folder");
    } catch (const IoError &e) {
        // Only the prefix and the final full stop are fixed; the middle holds the system's reason.
        QVERIFY2(e.message().startsWith(QStringLiteral("Cannot save pages to \"%1\": ").arg(file)),
                 qPrintable(e.message()));
        QVERIFY(e.message().endsWith(QLatin1Char('.')));
    }
    // No file, whole or partial, is left behind.
    QVERIFY(!QFile::exists(file));
}

void TestPageStore::largeFileIsRefusedByItsHeader_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("reason");
    // An empty head leaves the file all zeros, so the magic is wrong.
    QTest::newRow("zeros") << QByteArray() << QStringLiteral("not a saved page file.");
    QTest::newRow("one empty page, then zeros")
        << fileBytes([](QDataStream &out) { header(out, 1); }) << QStringLiteral("the file is damaged.");
}

// A 600 MB file (sparse: nothing on the disk) is refused from what its first bytes declare:
// neither read whole nor held in memory.
void TestPageStore::largeFileIsRefusedByItsHeader()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.prn"));
    writeBytes(file, head);
    // Extending the file to 600 MiB (600 << 20 bytes) adds a sparse tail of zeros.
    QVERIFY(QFile::resize(file, qint64(600) << 20));
    PageStore store;
    recordSample(store);
    const qint64 readBefore = bytesRead();
    const qint64 memoryBefore = peakMemoryKb();
    try {
        store.LoadFromFile(file);
        QFAIL("a file of zeros was loaded");
    } catch (const IoError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot load pages from \"%1\": %2").arg(file, reason));
    }
    // Less than 1 MiB read and under 64 MiB (64 * 1024 KB) of peak growth, for a 600 MiB file.
    QVERIFY2(bytesRead() - readBefore < (1 << 20), qPrintable(QString::number(bytesRead() - readBefore)));
    QVERIFY2(peakMemoryKb() - memoryBefore < 64 * 1024, qPrintable(QString::number(peakMemoryKb() - memoryBefore)));
    QCOMPARE(store.TotalPages(), 3);
}

void TestPageStore::recordedWithinBounds_data()
{
    QTest::addColumn<int>("coordinate");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("textLength");
    // Rows hold int extremes for every value, then 20000 for all, then one past each limit; the
    // canvas must keep every one within bounds.
    QTest::newRow("largest int") << 2147483647 << 2147483647 << 2147483647 << 5000;
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    QTest::newRow("smallest int") << -2147483647 - 1 << -2147483647 - 1 << -2147483647 - 1 << 1;
    QTest::newRow("20000") << 20000 << 20000 << 20000 << 20000;
    QTest::newRow("just past the bounds")
        << PageLimits::kMaxCoordinate + 1 << 284 << PageLimits::kMaxPenWidth + 1 << PageLimits::kMaxTextLength + 1;
}

// Whatever a painter asks for, the canvas records a page within the bounds, which saves and
// loads again unchanged.
void TestPageStore::recordedWithinBounds()
{
    QFETCH(int, coordinate);
    QFETCH(int, points);
    QFETCH(int, penWidth);
    QFETCH(int, textLength);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bounded.prn"));
    PageStore store;
    store.BeginDoc();
    PageCanvas &c = store.Canvas();
    // kMaxFamilyLength - 1 letters followed by an emoji of two UTF-16 units, so the length limit
    // falls between the emoji's halves.
    const QString family(PageLimits::kMaxFamilyLength - 1, u'T');
    c.setFontName(family + QStringLiteral("\U0001F600"));
    c.setFontSize(points);
    // The text ends in a surrogate pair, so a cut near the end could split it.
    c.TextOut(coordinate, coordinate, QString(textLength - 1, u'가') + QChar(0xD83D) + QChar(0xDE00));
    c.pen().width = penWidth;
    // Negating INT_MIN would overflow, so INT_MAX is used as its opposite.
    const int opposite = coordinate == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -coordinate;
    c.MoveTo(opposite, coordinate);
    c.LineTo(coordinate, opposite);
    c.Rectangle(coordinate, coordinate, opposite, opposite);
    store.EndDoc();
    const Page page = *store.page(1);
    for (const PageItem &item : page)
        QVERIFY(PageLimits::withinLimits(item));
    // A cut never leaves half a surrogate pair at the end of the text.
    QVERIFY(!page[0].text.back().isHighSurrogate());
    QCOMPARE(page[0].family, family); // the emoji at the cut goes whole
    store.SaveToFile(file);
    PageStore loaded;
    loaded.LoadFromFile(file);
    // The bounded page survives a save and a load unchanged.
    QCOMPARE(*loaded.page(1), page);
}

void TestPageStore::saveRefusesBeyondBounds_data()
{
    // Each row is one page whose items break one limit.
    QTest::addColumn<Page>("page");
    PageItem text;
    text.pixelSize = 353;
    text.text = QStringLiteral("x");
    PageItem line;
    line.kind = PageItem::Line;
    QTest::newRow("x beyond 10 m") << [&] {
        PageItem i = line;
        i.p2.setX(PageLimits::kMaxCoordinate + 1);
        return Page{i};
    }();
    QTest::newRow("pen wider than 10 mm") << [&] {
        PageItem i = line;
        i.penWidth = PageLimits::kMaxPenWidth + 1;
        return Page{i};
    }();
    QTest::newRow("font size 0") << [&] {
        PageItem i = text;
        i.pixelSize = 0;
        return Page{i};
    }();
    QTest::newRow("text too long") << [&] {
        PageItem i = text;
        i.text = QString(PageLimits::kMaxTextLength + 1, u'x');
        return Page{i};
    }();
    QTest::newRow("too much text on the page") << [&] {
        PageItem i = text;
        i.text = QString(PageLimits::kMaxTextLength, u'x');
        // Holds kMaxTextPerPage / kMaxTextLength + 1 items of the longest allowed text: each item
        // is within bounds, but together they exceed the text allowed on one page.
        return Page(PageLimits::kMaxTextPerPage / PageLimits::kMaxTextLength + 1, i);
    }();
}

// A page the loader would refuse is not written, and nothing is left under the name; read
// back from a file written anyway, it is refused as damaged.
void TestPageStore::saveRefusesBeyondBounds()
{
    QFETCH(Page, page);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("refused.prn"));
    PageStore store;
    // Two pages come from a source and only page 2 is out of bounds, so the error must name page
    // 2.
    store.setSource(2, [page](int p) { return p == 2 ? page : Page(); });
    try {
        store.SaveToFile(file);
        QFAIL("a page beyond the bounds was saved");
    } catch (const IoError &e) {
        QCOMPARE(
            e.message(),
            QStringLiteral("Cannot save pages to \"%1\": page 2 holds more than a saved page file holds.").arg(file));
    }
    // The folder is empty: no partial or temporary file remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // Writes the same page by hand in the file layout, outside the save's checks, to show that the
    // loader refuses it too.
    writeBytes(file, fileBytes([&page](QDataStream &out) {
                   header(out, 1);
                   out << quint32(page.size());
                   for (const PageItem &item : page) {
                       out << quint8(item.kind) << qint32(item.p1.x()) << qint32(item.p1.y());
                       if (item.kind == PageItem::Text) {
                           string(out, item.family.toUtf8());
                           out << qint32(item.pixelSize);
                           string(out, item.text.toUtf8());
                       } else {
                           out << qint32(item.p2.x()) << qint32(item.p2.y()) << qint32(item.penWidth)
                               << quint32(item.penColor) << quint8(item.penStyle);
                       }
                   }
               }));
    try {
        store.LoadFromFile(file);
        QFAIL("a page beyond the bounds was loaded");
    } catch (const IoError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot load pages from \"%1\": the file is damaged.").arg(file));
    }
}

// Saving to a device writes to it (renaming over it would replace the device) and reports the
// device's error.
void TestPageStore::saveToFullDevice()
{
    PageStore store;
    recordSample(store);
    try {
        // Writes to /dev/full fail for lack of space, and the message ends with that error's text.
        store.SaveToFile(QStringLiteral("/dev/full"));
        QFAIL("saving to a full device passed");
    } catch (const IoError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot save pages to \"/dev/full\": No space left on device."));
    }
    // The device still exists and is still not a regular file, so the save wrote into it and did
    // not replace it.
    QVERIFY(QFileInfo(QStringLiteral("/dev/full")).exists());
    QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
}

QTEST_MAIN(TestPageStore)
#include "tst_pagestore.moc"
