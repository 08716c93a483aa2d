#pragma once

#include "platform/ui/PageItem.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <optional>

class QPainter;

struct PagePen
{
    int width = 1; // units; 1 is drawn one device pixel wide
    QRgb color = qRgb(0, 0, 0);
    Qt::PenStyle style = Qt::SolidLine; // Qt::NoPen: nothing outlined
};

struct PageBrush
{
    QRgb color = qRgb(255, 255, 255);
    bool solid = true; // false: nothing filled
};

// The drawing surface of one page: records what is drawn on it, in units of 0.01 mm, into
// the page's display list. It starts with the application font, a black one-unit solid pen
// and a solid white brush. Text is measured with QFontMetricsF on the font alone, never
// through a device, so the screen, a printer and images all lay text out alike; each distinct
// text is measured once per font. Every item drawn is recorded within PageLimits: coordinates
// and pen widths clamped, texts cut, so a page of real size can always be saved and loaded.
class PageCanvas
{
public:
    // Records into `page`, which must outlive the canvas.
    explicit PageCanvas(Page &page);

    // The requested family (cut to the page bounds); Qt substitutes a present font when
    // measuring and drawing.
    const QString &fontName() const { return fontName_; }
    void setFontName(const QString &name);
    // Size in points, turned into units as MulDiv(points, 2540, 72) and kept within 1 unit and
    // the page bounds (PageLimits) when measured and recorded.
    int fontSize() const { return fontSize_; }
    void setFontSize(int points);

    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;
    // Text with its top-left corner at (x, y); recorded at its baseline.
    void TextOut(int x, int y, const QString &text);
    void MoveTo(int x, int y);
    // A line from the current position to (x, y), which becomes the current position.
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);

    PagePen &pen() { return pen_; }
    PageBrush &brush() { return brush_; }

    // Points to units, rounding halves away from zero as MulDiv does (10 pt -> 353).
    static int pointsToUnits(int points);
    // The font a text item is measured and drawn in.
    static QFont fontFor(const QString &family, int pixelSize);

    // Draws a display list on a painter: units are scaled by the device's DPI / 2540, or by
    // the scales given (device pixels per unit).
    static void paint(const Page &page, QPainter &painter);
    static void paint(const Page &page, QPainter &painter, double scaleX, double scaleY);

private:
    const QFontMetricsF &metrics() const;
    int pixelSize() const;

    Page &page_;
    QString fontName_;
    int fontSize_;
    mutable std::optional<QFontMetricsF> metrics_;     // for the current font, made when first needed
    mutable QHash<QString, double> *widths_ = nullptr; // the current font's measured widths
    QPoint position_;
    PagePen pen_;
    PageBrush brush_;
};
