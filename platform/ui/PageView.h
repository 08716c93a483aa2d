#pragma once

#include "platform/ui/PageStore.h"

#include <QAbstractScrollArea>
#include <QImage>

// Shows one page of its page store at a time, framed on grey, at a zoom in percent of the
// page's physical size on the screen (the screen's logical DPI). The zoom follows the window's
// width (initially) or fits the whole page, until a percent is set. The page's rendering is
// kept for the page and zoom shown.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum ZoomState { ZoomToWidth, ZoomToFit, ZoomOther };
    static constexpr int kZoomMin = 10;
    static constexpr int kZoomMax = 1000;
    static constexpr int kZoomStep = 10;

    explicit PageView(QWidget *parent = nullptr);
    ~PageView() override;

    PageStore &pages() { return pages_; }

    // 1-based; 0 while the store has no pages.
    int currentPage() const { return current_; }
    // Ignored outside 1..totalPages().
    void setCurrentPage(int page);
    int totalPages() const { return pages_.TotalPages(); }

    // The effective zoom in percent, kZoomMin..kZoomMax.
    int zoom() const { return zoom_; }
    // Clamped to kZoomMin..kZoomMax; the state becomes ZoomOther.
    void setZoom(int percent);
    ZoomState zoomState() const { return state_; }
    void setZoomState(ZoomState state);

signals:
    // The effective zoom or the zoom state changed.
    void zoomChanged();
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void pagesChanged();
    // Works the zoom out again for a fit state; tells when the zoom or state changed.
    void applyZoom(int percent, ZoomState state);
    int fitZoom(ZoomState state) const;
    double pixelsPerUnit(int percent) const;
    QSize pagePixels() const;
    QPoint pageOrigin() const;
    void updateScrollBars();
    // The part `pageRect` (pixels from the page's corner) of the current page.
    QImage renderRegion(const QRect &pageRect);

    PageStore pages_;
    int current_ = 0;
    int zoom_ = 100;
    ZoomState state_ = ZoomToWidth;
    QImage cache_;
    int cachePage_ = 0;
    int cacheZoom_ = 0;
    int failedPage_ = 0; // a page whose layout failed, not tried again until the pages change
};
