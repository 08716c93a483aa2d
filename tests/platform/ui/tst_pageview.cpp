/*
 * Checks a PageView that shows a PageStore. Zoom is clamped and signals only when it changes. The
 * fit-to-width and fit-to-page states recompute zoom when the window is resized. At 100 % a page
 * is drawn at its logical screen size. Only the current page is drawn, and its number stays in
 * range. Helpers record pages with black squares at known offsets and find white runs in a grabbed
 * picture, so the drawn page can be measured in pixels.
 */
#include "platform/ui/PageView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// n pages, page p with a black square p centimetres from the left edge.
void recordMarkedPages(PageStore &store, int n)
{
    store.BeginDoc();
    for (int p = 1; p <= n; ++p) {
        if (p > 1)
            store.NewPage();
        store.Canvas().brush().color = qRgb(0, 0, 0);
        // Units are hundredths of a millimetre, as the dpi / 2540 conversions show, so page 2's
        // square spans 20–25 mm across and 10–15 mm down.
        store.Canvas().Rectangle(1000 * p, 1000, 1000 * p + 500, 1500);
    }
    store.EndDoc();
}

// The first and last white columns along row y of the view's picture.
std::pair<int, int> whiteSpan(const QImage &image, int y)
{
    // Both stay -1 when row y has no white pixel; the tests take the white run as the page's
    // paper.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == qRgb(255, 255, 255)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

class TestPageView : public QObject
{
    Q_OBJECT

private slots:
    void zoomIsClamped();
    void fitStatesFollowTheWindow();
    void hundredPercentIsPhysicalSize();
    void showsTheCurrentPage();
};

void TestPageView::zoomIsClamped()
{
    PageView view;
    QSignalSpy changed(&view, &PageView::zoomChanged);
    view.setZoom(5);
    QCOMPARE(view.zoom(), PageView::kZoomMin);
    // An explicit zoom leaves the fit states.
    QCOMPARE(view.zoomState(), PageView::ZoomOther);
    QCOMPARE(changed.count(), 1);
    view.setZoom(PageView::kZoomMin); // no change, no signal
    QCOMPARE(changed.count(), 1);
    view.setZoom(5000);
    QCOMPARE(view.zoom(), PageView::kZoomMax);
    QCOMPARE(changed.count(), 2);
}

void TestPageView::fitStatesFollowTheWindow()
{
    PageView view;
    recordMarkedPages(view.pages(), 1);
    view.resize(400, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.zoomState(), PageView::ZoomToWidth);
    // At 96 dpi a 21000-unit (210 mm) page is 21000 * 96 / 2540 ≈ 794 px wide at 100 %.
    const double perUnit = view.logicalDpiX() / 2540.0;
    // Fitted to the width: as wide as the window allows, never wider.
    auto pageWidth = [&] { return 21000 * perUnit * view.zoom() / 100; };
    QVERIFY(pageWidth() <= view.viewport()->width());
    QVERIFY(pageWidth() > view.viewport()->width() - 60);

    QSignalSpy changed(&view, &PageView::zoomChanged);
    view.resize(800, 600);
    // The resize is handled through the event loop, so this waits for zoomChanged.
    QTRY_VERIFY(changed.count() >= 1);
    QVERIFY(pageWidth() > view.viewport()->width() - 60);

    view.setZoomState(PageView::ZoomToFit);
    const int fitted = view.zoom();
    QVERIFY(29700 * perUnit * fitted / 100 <= view.viewport()->height());
    changed.clear();
    view.resize(800, 300);
    QTRY_VERIFY(changed.count() >= 1);
    // A lower window lowers the fitted zoom so the whole page height still fits, leaving nothing
    // to scroll.
    QVERIFY(view.zoom() < fitted);
    QCOMPARE(view.verticalScrollBar()->maximum(), 0);
}

void TestPageView::hundredPercentIsPhysicalSize()
{
    PageView view;
    recordMarkedPages(view.pages(), 1);
    view.setCurrentPage(1);
    view.resize(1000, 500);
    view.setZoom(100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    // The row lies 30 mm down the page, below the square's 10–15 mm band, so the white run spans
    // the full paper width.
    const auto [first, last] = whiteSpan(image, 5 + 3000 * view.logicalDpiY() / 2540);
    QVERIFY(first > 0);
    QCOMPARE(last - first + 1, qRound(21000 * view.logicalDpiX() / 2540.0));
}

void TestPageView::showsTheCurrentPage()
{
    PageView view;
    QSignalSpy pageChanged(&view, &PageView::currentPageChanged);
    recordMarkedPages(view.pages(), 3);
    QCOMPARE(view.currentPage(), 1);
    view.resize(900, 500);
    view.setZoom(100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentPage(2);
    // Pages 0 and 4 are out of range for three pages and leave the current page at 2.
    view.setCurrentPage(0);
    view.setCurrentPage(4);
    QCOMPARE(view.currentPage(), 2);

    // The square of page 2 only: 2 cm and 2.5 cm from the page's left edge.
    const QImage image = view.viewport()->grab().toImage();
    const double perMm = view.logicalDpiX() / 25.4;
    const int y = qRound(10 + 12.5 * perMm);
    const int left = whiteSpan(image, y).first;
    auto dark = [&](double mm) { return qGray(image.pixel(left + qRound(mm * perMm), y)) < 64; };
    // Pages 1 and 3 would have their squares at 12.5 and 32.5 mm, so only 22.5 mm may be dark.
    QVERIFY(!dark(12.5));
    QVERIFY(dark(22.5));
    QVERIFY(!dark(32.5));

    // Fewer pages: the current one stays in range.
    recordMarkedPages(view.pages(), 1);
    // Rerecording a single page pulls the current page from 2 down to 1.
    QCOMPARE(view.currentPage(), 1);
    QVERIFY(pageChanged.count() >= 3);
}

QTEST_MAIN(TestPageView)
#include "tst_pageview.moc"
