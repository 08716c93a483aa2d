/*
 * Shows the current page of its own PageStore inside a scroll area. pagePixels() turns the page's
 * units into pixels from the screen's logical DPI and the zoom. pageOrigin() centres the page
 * within a grey margin, offset by the scroll bars, and paintEvent draws it there. pagesChanged(),
 * resizeEvent and applyZoom keep the current page, any fit zoom and the scroll ranges in step. A
 * page of at most kMaxCachedPixels is rendered once per page and zoom into cache_; a larger one
 * has only its visible part rendered on each paint. A page whose layout throws is recorded in
 * failedPage_, and its error is reported later from the event loop.
 */
#include "platform/ui/PageView.h"

#include "platform/ui/Application.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int kMargin = 10;                  // grey around the page, pixels
// 1 << 24 is 16,777,216 pixels, for example 4096 x 4096, which at four bytes a pixel takes 64 MiB.
constexpr qint64 kMaxCachedPixels = 1 << 24; // above this the visible part is drawn each time
const QColor kBackground(128, 128, 128);

} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // paintEvent fills every exposed rectangle itself, so the viewport needs no background fill of
    // its own.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    connect(&pages_, &PageStore::pagesChanged, this, &PageView::pagesChanged);
}

PageView::~PageView() = default;

void PageView::setCurrentPage(int page)
{
    // Asking for the page already shown emits nothing.
    if (page < 1 || page > totalPages() || page == current_)
        return;
    current_ = page;
    // A newly chosen page is shown from its top; the horizontal position stays.
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(current_);
}

void PageView::setZoom(int percent)
{
    applyZoom(std::clamp(percent, kZoomMin, kZoomMax), ZoomOther);
}

void PageView::setZoomState(ZoomState state)
{
    // ZoomOther keeps the present percent, while a fit state works its percent out now.
    applyZoom(state == ZoomOther ? zoom_ : fitZoom(state), state);
}

void PageView::applyZoom(int percent, ZoomState state)
{
    if (percent == zoom_ && state == state_)
        return;
    zoom_ = percent;
    state_ = state;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged();
}

int PageView::fitZoom(ZoomState state) const
{
    const QSize units = pages_.PageSize();
    const double perUnitAt100 = pixelsPerUnit(100);
    // maximumViewportSize() is the room with no scroll bars, less a margin on each side.
    QSize room = maximumViewportSize() - QSize(2 * kMargin, 2 * kMargin);
    double percent;
    if (state == ZoomToWidth) {
        // A page fitted to the width is taller than the window: leave room for the scroll bar.
        room.rwidth() -= verticalScrollBar()->sizeHint().width();
        // At 96 dpi a unit is 96 / 2540 px at 100 %, so the page is 793.7 px wide. With 763 px of
        // room that gives 96.1 %, which becomes 96.
        percent = 100.0 * room.width() / (units.width() * perUnitAt100);
    } else {
        percent = 100.0
            * std::min(room.width() / (units.width() * perUnitAt100), room.height() / (units.height() * perUnitAt100));
    }
    // Rounding down keeps the fitted page inside the room.
    return std::clamp(static_cast<int>(std::floor(percent)), kZoomMin, kZoomMax);
}

double PageView::pixelsPerUnit(int percent) const
{
    // The X DPI is used for both axes, so a unit is square on the screen.
    return logicalDpiX() / 2540.0 * percent / 100.0;
}

QSize PageView::pagePixels() const
{
    const QSize units = pages_.PageSize();
    const double scale = pixelsPerUnit(zoom_);
    return QSize(static_cast<int>(std::lround(units.width() * scale)),
                 static_cast<int>(std::lround(units.height() * scale)));
}

QPoint PageView::pageOrigin() const
{
    // A page narrower than the viewport is centred: in 1000 px, a 794 px page starts at 103. A
    // wider page sits at the margin and scrolls.
    const int x = std::max(kMargin, (viewport()->width() - pagePixels().width()) / 2);
    return QPoint(x - horizontalScrollBar()->value(), kMargin - verticalScrollBar()->value());
}

void PageView::updateScrollBars()
{
    // The scroll range is how far the page and both margins overrun the viewport, or 0 when they
    // fit.
    const QSize page = pagePixels() + QSize(2 * kMargin, 2 * kMargin);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, page.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void PageView::pagesChanged()
{
    // The cached image belongs to the old pages, and clearing failedPage_ lets a page that failed
    // be tried again.
    cache_ = QImage();
    cachePage_ = 0;
    failedPage_ = 0;
    // Keeps the current page inside the new document. Page 7 of a new 3-page document becomes 3,
    // and 0 becomes 1 once there are pages.
    current_ = totalPages() > 0 ? std::clamp(current_, 1, totalPages()) : 0;
    // A new orientation changes the page's shape, so a fit zoom is worked out again.
    if (state_ != ZoomOther)
        applyZoom(fitZoom(state_), state_);
    updateScrollBars();
    viewport()->update();
    emit currentPageChanged(current_);
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fit zoom follows the new viewport size, and the scroll ranges follow it whatever the zoom
    // state.
    if (state_ != ZoomOther)
        applyZoom(fitZoom(state_), state_);
    updateScrollBars();
}

void PageView::scrollContentsBy(int, int)
{
    // pageOrigin() reads the scroll bars on each paint, so scrolling needs only a repaint.
    viewport()->update();
}

QImage PageView::renderRegion(const QRect &pageRect)
{
    QImage image(pageRect.size(), QImage::Format_RGB32);
    // White, so that a missing or failed page shows as blank paper.
    image.fill(Qt::white);
    std::shared_ptr<const Page> page;
    try {
        // A page that has already failed is not laid out again on every paint.
        if (current_ != failedPage_)
            page = pages_.page(current_);
    } catch (...) {
        // A page that cannot be laid out stays blank, and its error is shown once, after the
        // painting, never from inside it.
        failedPage_ = current_;
        // The error is held in an exception_ptr and rethrown in a zero-delay timer, so
        // handleCurrentException() runs after the paint, with the error as the current exception.
        QTimer::singleShot(0, this, [error = std::current_exception()] {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                Application::handleCurrentException();
            }
        });
    }
    if (page) {
        QPainter painter(&image);
        // The region's top-left page pixel lands at the image's origin.
        painter.translate(-pageRect.topLeft());
        const double scale = pixelsPerUnit(zoom_);
        PageCanvas::paint(*page, painter, scale, scale);
    }
    return image;
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kBackground);
    if (current_ < 1)
        return;
    const QRect frame(pageOrigin(), pagePixels());
    // A 3-pixel drop shadow under the page.
    painter.fillRect(frame.translated(3, 3), Qt::darkGray);
    const QSize size = frame.size();
    // The product is taken in 64 bits. At 96 dpi and 100 %, 794 x 1123 = 891,662 pixels are
    // cached. At 500 %, 3969 x 5613 is about 22.3 million, so only the visible part is drawn.
    if (static_cast<qint64>(size.width()) * size.height() <= kMaxCachedPixels) {
        // Renders again for a new page or zoom, or after pagesChanged() has emptied the cache.
        if (cachePage_ != current_ || cacheZoom_ != zoom_ || cache_.isNull()) {
            cache_ = renderRegion(QRect(QPoint(0, 0), size));
            cachePage_ = current_;
            cacheZoom_ = zoom_;
        }
        painter.drawImage(frame.topLeft(), cache_);
    } else {
        // The viewport's visible part of the frame, moved into pixels from the page's corner for
        // renderRegion().
        const QRect visible = frame.intersected(viewport()->rect());
        if (!visible.isEmpty())
            painter.drawImage(visible.topLeft(), renderRegion(visible.translated(-frame.topLeft())));
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(-1, -1, 0, 0)); // just outside the page
}
