/*
 * Records text, lines and rectangles drawn in hundredths of a millimetre as PageItems in a page's
 * display list, and plays such a list back on any painter. Each drawing call clamps coordinates
 * and pen widths and cuts texts to PageLimits as it records. Measuring goes through the current
 * font's metrics and a per-font table of widths shared by all canvases; both are dropped when the
 * font name or size changes. Playback scales the painter once and changes font and pen only when
 * an item needs different ones.
 */
#include "platform/ui/PageCanvas.h"

#include "platform/core/MulDiv.h"
#include "platform/core/Strings.h"

#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {

// 100 units per millimetre times 25.4: a 96 DPI screen scales by 96 / 2540.
constexpr double kUnitsPerInch = 2540.0;
constexpr qsizetype kMaxCachedWidths = 16384; // per font

// Widths measured before, per font ("family/pixel size"): a printout measures the same numbers
// and names over and over, and shaping a text costs far more than looking it up.
QHash<QString, double> &widthsFor(const QString &family, int pixelSize)
{
    // Shared by every canvas; the table for a new font is created empty on first request.
    static QHash<QString, QHash<QString, double>> widths;
    return widths[family + QLatin1Char('/') + QString::number(pixelSize)];
}

QPen penOf(const PageItem &item)
{
    if (item.penStyle == Qt::NoPen)
        return QPen(Qt::NoPen);
    // A hundredth of a millimetre would vanish on the screen: a one-unit pen is one device pixel.
    QPen pen(QColor::fromRgb(item.penColor), item.penWidth <= 1 ? 0 : item.penWidth, item.penStyle);
    pen.setCosmetic(item.penWidth <= 1);
    return pen;
}

// A point within the page bounds: beyond them nothing could be seen on the page anyway.
QPoint bounded(int x, int y)
{
    using PageLimits::kMaxCoordinate;
    return QPoint(std::clamp(x, -kMaxCoordinate, kMaxCoordinate), std::clamp(y, -kMaxCoordinate, kMaxCoordinate));
}

} // namespace

PageCanvas::PageCanvas(Page &page) : page_(page)
{
    const QFont appFont = QGuiApplication::font();
    fontName_ = appFont.family();
    // A font sized in pixels reports pointSize() as -1, so 8 points is used instead.
    fontSize_ = appFont.pointSize() > 0 ? appFont.pointSize() : 8;
}

void PageCanvas::setFontName(const QString &text)
{
    // Cut before comparing, so a name differing only past the limit keeps the cached metrics and
    // widths.
    const QString name = cutText(text, PageLimits::kMaxFamilyLength);
    if (name == fontName_)
        return;
    fontName_ = name;
    // The caches belonged to the old font; they are rebuilt on the next measure.
    metrics_.reset();
    widths_ = nullptr;
}

void PageCanvas::setFontSize(int points)
{
    if (points == fontSize_)
        return;
    fontSize_ = points;
    metrics_.reset();
    widths_ = nullptr;
}

const QFontMetricsF &PageCanvas::metrics() const
{
    if (!metrics_)
        metrics_.emplace(fontFor(fontName_, pixelSize()));
    return *metrics_;
}

double PageCanvas::TextWidth(const QString &text) const
{
    if (!widths_)
        widths_ = &widthsFor(fontName_, pixelSize());
    const auto known = widths_->constFind(text);
    if (known != widths_->constEnd())
        return *known;
    // A full table is emptied rather than pruned, keeping each font below 16384 entries at the
    // cost of measuring again.
    if (widths_->size() >= kMaxCachedWidths)
        widths_->clear();
    return *widths_->insert(text, metrics().horizontalAdvance(text));
}

double PageCanvas::TextHeight(const QString &) const
{
    return metrics().height();
}

void PageCanvas::TextOut(int x, int y, const QString &text)
{
    PageItem item;
    item.kind = PageItem::Text;
    const QPoint topLeft = bounded(x, y);
    // The baseline lies one ascent below the clamped top-left and is clamped again, so it too
    // stays within the page bounds.
    item.p1 = bounded(topLeft.x(), topLeft.y() + qRound(metrics().ascent()));
    item.family = fontName_;
    item.pixelSize = pixelSize();
    item.text = cutText(text, PageLimits::kMaxTextLength);
    page_.push_back(std::move(item));
}

void PageCanvas::MoveTo(int x, int y)
{
    position_ = bounded(x, y);
}

void PageCanvas::LineTo(int x, int y)
{
    PageItem item;
    item.kind = PageItem::Line;
    // Starts at the last MoveTo or LineTo end, (0, 0) on a fresh canvas.
    item.p1 = position_;
    item.p2 = bounded(x, y);
    // Negative widths become 0, which penOf draws like 1: one device pixel.
    item.penWidth = std::clamp(pen_.width, 0, PageLimits::kMaxPenWidth);
    item.penColor = pen_.color;
    item.penStyle = pen_.style;
    position_ = item.p2;
    page_.push_back(std::move(item));
}

void PageCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    PageItem item;
    item.kind = PageItem::Rect;
    item.p1 = bounded(x1, y1);
    item.p2 = bounded(x2, y2);
    item.penWidth = std::clamp(pen_.width, 0, PageLimits::kMaxPenWidth);
    item.penColor = pen_.color;
    item.penStyle = pen_.style;
    item.brushColor = brush_.color;
    item.brushSolid = brush_.solid;
    page_.push_back(std::move(item));
}

int PageCanvas::pixelSize() const
{
    // 10 pt gives 353 units; a size of 0 or below becomes 1.
    return std::clamp(pointsToUnits(fontSize_), 1, PageLimits::kMaxPixelSize);
}

int PageCanvas::pointsToUnits(int points)
{
    return MulDiv(points, 2540, 72);
}

QFont PageCanvas::fontFor(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(std::max(1, pixelSize));
    // Without hinting, advances are not snapped to a device's pixel grid, so widths match on
    // screen and paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void PageCanvas::paint(const Page &page, QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    // A 300 DPI printer gives 300 / 2540, about 0.118 device pixels per unit.
    paint(page, painter, device->logicalDpiX() / kUnitsPerInch, device->logicalDpiY() / kUnitsPerInch);
}

void PageCanvas::paint(const Page &page, QPainter &painter, double scaleX, double scaleY)
{
    painter.save();
    painter.scale(scaleX, scaleY);
    // Pixel sizes on a scaled painter: the font scales with the page, once.
    QString family;
    int pixelSize = 0;
    bool textPen = false;
    const PageItem *previous = nullptr;
    for (const PageItem &item : page) {
        switch (item.kind) {
        case PageItem::Text:
            // pixelSize starts at 0, which forces a font on the first text item.
            if (item.family != family || item.pixelSize != pixelSize || pixelSize == 0) {
                family = item.family;
                pixelSize = item.pixelSize;
                painter.setFont(fontFor(family, pixelSize));
            }
            // Lines and rectangles leave their own pen set; textPen records whether black is
            // current, so a run of texts sets it once.
            if (!textPen) {
                painter.setPen(Qt::black);
                textPen = true;
            }
            painter.drawText(QPointF(item.p1), item.text);
            break;
        case PageItem::Line:
            // A single line is often recorded twice at one place; once is the same on paper.
            if (previous && *previous == item)
                break;
            painter.setPen(penOf(item));
            textPen = false;
            painter.drawLine(item.p1, item.p2);
            break;
        case PageItem::Rect:
            painter.setPen(penOf(item));
            textPen = false;
            painter.setBrush(item.brushSolid ? QBrush(QColor::fromRgb(item.brushColor)) : QBrush(Qt::NoBrush));
            // Normalized so corners given in any order draw the same rectangle.
            painter.drawRect(QRectF(QPointF(item.p1), QPointF(item.p2)).normalized());
            break;
        }
        // Only neighbouring items are compared for duplicates.
        previous = &item;
    }
    // Gives back the caller's transform, pen, brush and font.
    painter.restore();
}
